#pragma once

#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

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
                received += socket->readAll();
                if (m_mode == Answer && complete()) {
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                }
            };
            connect(socket, &QTcpSocket::readyRead, this, take);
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
    QByteArray m_answer;
    QTcpServer* m_server;
};

inline const QByteArray Ok = QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nOK\r\n");
inline const QByteArray Error500 =
    QByteArrayLiteral("HTTP/1.0 500 Internal Server Error\r\nContent-Type: text/html\r\n\r\n<b>errore</b>");
