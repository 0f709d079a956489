#include "PgFaultProxy.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <deque>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Start-up requests for an encrypted line, answered by the server with one byte.
constexpr quint32 SslRequest = 80877103;
constexpr quint32 GssEncRequest = 80877104;

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

bool sendAll(int socket, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Appends what the socket has to buffer; false when the peer closed or the socket failed.
bool receive(int socket, QByteArray& buffer)
{
    char chunk[16384];
    const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    buffer.append(chunk, n);
    return true;
}

int connectTo(const QByteArray& host, quint16 port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int socket = -1;
    for (addrinfo* a = found; a && socket < 0; a = a->ai_next) {
        socket = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (socket >= 0 && ::connect(socket, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(socket);
            socket = -1;
        }
    }
    freeaddrinfo(found);
    return socket;
}

QByteArray firstWord(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    const qsizetype end = trimmed.indexOf(' ');
    return (end < 0 ? trimmed : trimmed.left(end)).toUpper();
}

} // namespace

struct PgFaultProxy::Relay {
    int client = -1;
    int server = -1;
    QByteArray clientBytes, serverBytes; // received, not yet whole messages
    bool started = false;                // the start-up packet is through: typed messages follow
    int oneByteAnswers = 0;              // encryption requests the server has still to answer
    bool encrypted = false;              // relayed without reading
    bool inTransaction = false;
    int statementsInTransaction = 0;
    enum class Then { Relay, CutAfterAnswer, CutInsteadOfAnswer } then = Then::Relay;
    bool cutOnPurpose = false; // ended by the armed cut, not by either side
    // Messages held back by the delay, with the time each is due, per direction.
    using Held = std::deque<std::pair<std::chrono::steady_clock::time_point, QByteArray>>;
    Held toServer, toClient;
};

PgFaultProxy::PgFaultProxy(const QString& serverHost, quint16 serverPort)
    : m_serverHost(serverHost.toUtf8()), m_serverPort(serverPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 8) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe(m_wake) != 0)
        throw std::runtime_error("the fault proxy cannot listen on loopback");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

PgFaultProxy::~PgFaultProxy()
{
    const char stop = 0;
    if (::write(m_wake[1], &stop, 1) != 1)
        qFatal("the fault proxy cannot be stopped");
    m_thread.join();
    for (Relay& relay : m_relays)
        cutHere(relay);
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void PgFaultProxy::arm(Cut cut)
{
    const std::lock_guard lock(m_mutex);
    m_armed = true;
    m_armedCut = cut;
    m_cut = false;
}

QStringList PgFaultProxy::messages() const
{
    const std::lock_guard lock(m_mutex);
    return m_messages;
}

void PgFaultProxy::run()
{
    for (;;) {
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Relay& relay : m_relays) {
            watched.push_back({relay.client, POLLIN, 0});
            watched.push_back({relay.server, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), sendDue()) < 0)
            continue;
        if (watched[0].revents)
            return;
        if (watched[1].revents)
            accept();
        // Relays accepted just now are not in watched yet; those before them keep their places.
        for (size_t i = 0; 2 + 2 * i < watched.size(); ++i) {
            Relay& relay = m_relays[i];
            bool alive = true;
            if (watched[2 + 2 * i].revents)
                alive = fromClient(relay);
            if (alive && watched[3 + 2 * i].revents)
                alive = fromServer(relay);
            if (!alive)
                cutHere(relay);
        }
        sendDue();
        std::erase_if(m_relays, [](const Relay& relay) { return relay.client < 0; });
    }
}

bool PgFaultProxy::pass(Relay& relay, bool toServer, QByteArray message)
{
    const std::chrono::milliseconds delay = m_delay.load();
    Relay::Held& held = toServer ? relay.toServer : relay.toClient;
    if (delay.count() == 0 && held.empty())
        return sendAll(toServer ? relay.server : relay.client, message);
    held.emplace_back(std::chrono::steady_clock::now() + delay, std::move(message));
    return true;
}

int PgFaultProxy::sendDue()
{
    const auto now = std::chrono::steady_clock::now();
    auto next = std::chrono::steady_clock::time_point::max();
    for (Relay& relay : m_relays) {
        for (const bool toServer : {true, false}) {
            Relay::Held& held = toServer ? relay.toServer : relay.toClient;
            QByteArray due; // sent together, as the network would deliver them
            while (!held.empty() && held.front().first <= now) {
                due += held.front().second;
                held.pop_front();
            }
            if (relay.client >= 0 && !due.isEmpty() && !sendAll(toServer ? relay.server : relay.client, due))
                cutHere(relay);
            if (relay.client >= 0 && !held.empty())
                next = std::min(next, held.front().first);
        }
    }
    if (next == std::chrono::steady_clock::time_point::max())
        return -1;
    // Rounded up, so that the wait ends when the message is due.
    return int(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

void PgFaultProxy::accept()
{
    const int client = ::accept(m_listener, nullptr, nullptr);
    if (client < 0)
        return;
    if (m_refuse) {
        ::close(client);
        return;
    }
    const int server = connectTo(m_serverHost, m_serverPort);
    if (server < 0) {
        ::close(client);
        return;
    }
    // Messages are passed on one by one: without this, a short one waits for the peer's delayed ACK.
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ++m_connections;
    Relay relay;
    relay.client = client;
    relay.server = server;
    m_relays.push_back(std::move(relay));
}

bool PgFaultProxy::fromClient(Relay& relay)
{
    if (!receive(relay.client, relay.clientBytes))
        return false;
    QByteArray& bytes = relay.clientBytes;
    while (!bytes.isEmpty()) {
        qsizetype length = bytes.size(); // an encrypted line is relayed as it comes
        if (!relay.encrypted) {
            // Start-up packets have no type byte: a length, then a request code.
            if (bytes.size() < (relay.started ? 5 : 8))
                return true;
            length = relay.started ? 1 + bigEndian32(bytes, 1) : bigEndian32(bytes, 0);
            if (bytes.size() < length)
                return true;
        }
        const QByteArray message = bytes.left(length);
        bytes.remove(0, length);
        if (!relay.encrypted && !onClientMessage(relay, message))
            return false;
        if (!pass(relay, true, message))
            return false;
    }
    return true;
}

bool PgFaultProxy::fromServer(Relay& relay)
{
    if (!receive(relay.server, relay.serverBytes))
        return false;
    QByteArray& bytes = relay.serverBytes;
    while (!bytes.isEmpty()) {
        qsizetype length = bytes.size();
        if (relay.oneByteAnswers > 0) {
            length = 1;
            --relay.oneByteAnswers;
            // 'S' or 'G': the line is encrypted from here on and cannot be followed.
            relay.encrypted = bytes.at(0) != 'N';
        } else if (!relay.encrypted) {
            if (bytes.size() < 5 || bytes.size() < 1 + bigEndian32(bytes, 1))
                return true;
            length = 1 + bigEndian32(bytes, 1);
        }
        const QByteArray message = bytes.left(length);
        bytes.remove(0, length);
        // ReadyForQuery ends the answer to a simple query.
        const bool answered = !relay.encrypted && relay.started && message.at(0) == 'Z';
        if (relay.then == Relay::Then::CutInsteadOfAnswer) {
            if (!answered)
                continue;
            relay.cutOnPurpose = true;
            return false;
        }
        if (answered)
            ++m_roundTrips;
        if (!pass(relay, false, message))
            return false;
        if (answered && relay.then == Relay::Then::CutAfterAnswer) {
            relay.cutOnPurpose = true;
            return false;
        }
    }
    return true;
}

// Follows one message of the client on its way to the server: false cuts the line before it.
bool PgFaultProxy::onClientMessage(Relay& relay, const QByteArray& message)
{
    if (!relay.started) {
        const quint32 request = bigEndian32(message, 4);
        if (request == SslRequest || request == GssEncRequest)
            ++relay.oneByteAnswers;
        else
            relay.started = true;
        return true;
    }
    // A statement comes as a simple query, or as the Parse that begins an extended query; the
    // Bind, Describe, Execute and Sync that complete the latter are parts of the same statement.
    const char type = message.at(0);
    if (type == 'B' || type == 'D' || type == 'E' || type == 'S')
        return true;
    if (type != 'Q' && type != 'P') {
        if (type != 'p') { // 'p' carries the password exchange: not kept
            const std::lock_guard lock(m_mutex);
            m_messages << QStringLiteral("[%1]").arg(QLatin1Char(type));
        }
        return true;
    }
    const qsizetype start = type == 'Q' ? 5 : message.indexOf('\0', 5) + 1; // after the statement's name
    const QByteArray text = message.mid(start, message.indexOf('\0', start) - start);
    const QByteArray word = firstWord(text);
    const std::lock_guard lock(m_mutex);
    m_messages << QString::fromUtf8(text);
    const auto cutting = [&](Cut cut) {
        if (!m_armed || m_armedCut != cut)
            return false;
        m_armed = false;
        return true;
    };
    if (word == "BEGIN" || word == "START") {
        if (cutting(Cut::BeforeBegin)) {
            relay.cutOnPurpose = true;
            return false;
        }
        relay.inTransaction = true;
        relay.statementsInTransaction = 0;
    } else if (relay.inTransaction && (word == "COMMIT" || word == "END")) {
        relay.inTransaction = false;
        if (cutting(Cut::BeforeCommit)) {
            relay.cutOnPurpose = true;
            return false;
        }
        if (cutting(Cut::DuringCommit))
            relay.then = Relay::Then::CutInsteadOfAnswer;
        if (m_onCommit)
            m_onCommit();
    } else if (relay.inTransaction && word == "ROLLBACK" && !text.toUpper().contains(" TO ")) {
        relay.inTransaction = false;
    } else if (relay.inTransaction && ++relay.statementsInTransaction == 1 && cutting(Cut::AfterFirstStatement)) {
        relay.then = Relay::Then::CutAfterAnswer;
    }
    return true;
}

void PgFaultProxy::onCommit(std::function<void()> then)
{
    const std::lock_guard lock(m_mutex);
    m_onCommit = std::move(then);
}

void PgFaultProxy::cutHere(Relay& relay)
{
    if (relay.client < 0)
        return;
    if (relay.cutOnPurpose)
        m_cut = true;
    ::shutdown(relay.client, SHUT_RDWR);
    ::shutdown(relay.server, SHUT_RDWR);
    ::close(relay.client);
    ::close(relay.server);
    relay.client = relay.server = -1;
}
