#pragma once

#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A server on loopback that keeps the bytes of each connection and answers as told once the
// whole request is in (by its Content-Length).
class LoopbackServer final : public QObject {
public:
    enum Mode { Answer, CloseAtOnce, Silent };

    LoopbackServer(Mode mode, QByteArray answer = {}, QTcpServer* server = new QTcpServer)
        : m_mode(mode), m_answer(std::move(answer)), m_server(server)
    {
        m_server->setParent(this);
        if (!m_server->listen(QHostAddress::LocalHost))
            qFatal("no loopback port: %s", qPrintable(m_server->errorString()));
        // A TLS server offers a connection once its handshake is done.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &LoopbackServer::accept);
    }

    quint16 port() const { return m_server->serverPort(); }

    // A server on a slow line: it takes at most bytesPerTick every 100 ms, and none at all once it
    // has stopAfter bytes (0: it goes on to the end).
    void readSlowly(qint64 bytesPerTick, qint64 stopAfter = 0)
    {
        m_bytesPerTick = bytesPerTick;
        m_stopAfter = stopAfter;
    }
    QByteArray received;
    int connections = 0;
    bool peerClosed = false;

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++connections;
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, this, [this] { peerClosed = true; });
            if (m_mode == CloseAtOnce) {
                socket->disconnectFromHost();
                continue;
            }
            auto take = [this, socket] {
                if (socket->state() != QAbstractSocket::ConnectedState)
                    return; // answered already
                if (m_bytesPerTick == 0)
                    received += socket->readAll();
                else if (m_stopAfter == 0 || received.size() < m_stopAfter)
                    received += socket->read(m_bytesPerTick);
                if (m_mode == Answer && complete()) {
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                }
            };
            if (m_bytesPerTick == 0) {
                connect(socket, &QTcpSocket::readyRead, this, take);
            } else {
                // Unread bytes fill the system's small buffer, which then takes no more.
                socket->setReadBufferSize(m_bytesPerTick);
                socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
                auto* tick = new QTimer(socket);
                connect(tick, &QTimer::timeout, socket, take);
                tick->start(100);
            }
            take();
        }
    }

    bool complete() const
    {
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const qsizetype at = received.indexOf("Content-Length: ");
        const qsizetype length = received.mid(at + 16, received.indexOf("\r\n", at) - at - 16).toLongLong();
        return received.size() >= end + 4 + length;
    }

    Mode m_mode;
    qint64 m_bytesPerTick = 0;
    qint64 m_stopAfter = 0;
    QByteArray m_answer;
    QTcpServer* m_server;
};

inline const QByteArray Ok = QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nOK\r\n");
inline const QByteArray Error500 =
    QByteArrayLiteral("HTTP/1.0 500 Internal Server Error\r\nContent-Type: text/html\r\n\r\n<b>errore</b>");
