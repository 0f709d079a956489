#pragma once

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay on loopback between PostgreSQL clients and a server. It reads the wire protocol
// just far enough to follow the client's statements and the server's answers, so that it can
// cut a connection, both directions at once, at a chosen point of a transaction. It runs on a
// thread of its own: the client library blocks the thread that waits for an answer.
class PgFaultProxy final {
public:
    enum class Cut {
        BeforeBegin,         // BEGIN never reaches the server
        AfterFirstStatement, // the first statement after BEGIN is answered, then the line goes dead
        BeforeCommit,        // COMMIT never reaches the server
        DuringCommit,        // COMMIT reaches the server and is carried out; its answer never arrives
    };

    // Relays every connection made to port() to the server at host:port. Throws std::runtime_error
    // when it cannot listen.
    PgFaultProxy(const QString& serverHost, quint16 serverPort);
    ~PgFaultProxy();
    Q_DISABLE_COPY_MOVE(PgFaultProxy)

    quint16 port() const { return m_port; }

    // The next transaction begun through the proxy is cut at that point; everything else passes.
    void arm(Cut cut);
    // Called on the proxy's thread when a COMMIT passes on its way to the server, as it passes:
    // what happens to the client's files between its COMMIT and the answer.
    void onCommit(std::function<void()> then);
    // New connections are closed as soon as they come, as by a server that is down.
    void refuseConnections(bool refuse) { m_refuse = refuse; }
    // Whether the armed cut has happened.
    bool hasCut() const { return m_cut.load(); }
    // Connections accepted so far.
    int connections() const { return m_connections.load(); }
    // Every message is passed on this much later, in each direction, as over a slow network.
    // For timing: a cut drops what is still held back.
    void setDelay(std::chrono::milliseconds eachWay) { m_delay = eachWay; }
    // The answers the server has completed (one ends each statement, simple or extended): every
    // one is a round trip of the line.
    int roundTrips() const { return m_roundTrips.load(); }
    // What clients sent after their start-up, in order: each statement as its text (a simple
    // query, or an extended one by its Parse), any other message as its type byte in brackets
    // ("[X]"). Each statement is one round trip.
    QStringList messages() const;

private:
    struct Relay;

    void run();
    void accept();
    // Reads what one side sent and passes on or holds back whole messages; false when the relay ends.
    bool fromClient(Relay& relay);
    bool fromServer(Relay& relay);
    bool onClientMessage(Relay& relay, const QByteArray& message);
    // Sends now, or queues until the delay has passed; false when the line failed.
    bool pass(Relay& relay, bool toServer, QByteArray message);
    // Sends what is due; the time until the next is due (-1: nothing held back).
    int sendDue();
    void cutHere(Relay& relay);

    QByteArray m_serverHost;
    quint16 m_serverPort;
    quint16 m_port = 0;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::vector<Relay> m_relays; // the proxy's thread only

    mutable std::mutex m_mutex; // guards what follows
    bool m_armed = false;
    Cut m_armedCut = Cut::BeforeBegin;
    QStringList m_messages;
    std::function<void()> m_onCommit;

    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_refuse{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_roundTrips{0};
    std::atomic<std::chrono::milliseconds> m_delay{std::chrono::milliseconds(0)};
    std::thread m_thread;
};
