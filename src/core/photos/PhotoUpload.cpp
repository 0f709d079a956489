/*
 * Uploads a vehicle photo to the web showcase's post_dump.php as a multipart POST and reports
 * progress through a status callback. UploadPhoto reads the file, names it after the vehicle and
 * slot, and picks a direct or proxied address. SendUpload builds the request and runs connectTo
 * and then exchange, each a local event loop bounded by timers. m_upload numbers each upload,
 * while m_socket and m_wait point at the live socket and loop so that Close can abort them; a loop
 * that returns to a changed m_upload reports Interrupted.
 */
#include "core/photos/PhotoUpload.h"

#include "core/photos/GetProxy.h"
#include "core/photos/UploadRequest.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/SessionState.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#ifdef Q_OS_LINUX
#include <sys/ioctl.h>
#endif

Q_LOGGING_CATEGORY(lcUpload, "veltris.upload")

namespace {

// The host as the socket takes it: an IPv6 address without its brackets.
QString connectableHost(const QString& host)
{
    return host.startsWith(u'[') && host.endsWith(u']') ? host.mid(1, host.size() - 2) : host;
}

// The bytes of the request that have not reached the server yet: those still in the socket's
// own buffers and those the system keeps until the server acknowledges them. The system takes
// in a whole photo at once, so a request handed over is far from sent on a slow line.
qint64 unsentBytes(const QAbstractSocket& socket)
{
    // bytesToWrite counts bytes Qt has not yet handed to the system; for TLS the encrypted bytes
    // still waiting are added.
    qint64 unsent = socket.bytesToWrite();
    if (const auto* ssl = qobject_cast<const QSslSocket*>(&socket))
        unsent += ssl->encryptedBytesToWrite();
#ifdef Q_OS_LINUX
    int queued = 0;
    // TIOCOUTQ gives the bytes still in the kernel's send queue; without it, on other systems the
    // count falls to zero as soon as Qt hands the data over.
    if (socket.socketDescriptor() >= 0 && ::ioctl(int(socket.socketDescriptor()), TIOCOUTQ, &queued) == 0)
        unsent += queued;
#endif
    return unsent;
}

} // namespace

QString ExtensionOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in a folder's name is no extension of the file.
    if (path.size() < 3 || dot < 0 || dot < std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')))
        return {};
    return path.mid(dot + 1).toLower();
}

QString FolderOf(const QString& path, const QString& otherwise)
{
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // The trailing separator is kept: "C:\foto\a.jpg" gives "C:\foto\", and a bare file name gives
    // otherwise.
    return separator < 0 ? otherwise : path.left(separator + 1);
}

QString MimeTypeOf(const QString& fileName)
{
    const QString extension = ExtensionOf(fileName);
    static const QList<std::pair<QString, QString>> types{
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("swf"), QStringLiteral("application/x-shockwave-flash")},
        {QStringLiteral("mpg"), QStringLiteral("video/mpeg")},
        {QStringLiteral("mpeg"), QStringLiteral("video/mpeg")},
        {QStringLiteral("wmv"), QStringLiteral("video/x-ms-wmv")},
        {QStringLiteral("avi"), QStringLiteral("video/avi")},
    };
    // Matched against the lower-cased extension; an unknown extension, or none, falls through to
    // text/plain.
    for (const auto& [known, type] : types)
        if (extension == known)
            return type;
    return QStringLiteral("text/plain");
}

PhotoUpload::PhotoUpload(Status status) : m_status(std::move(status)) {}

PhotoUpload::~PhotoUpload()
{
    // Destruction goes through Close, so a socket or wait loop still registered is aborted or
    // quit.
    Close();
}

void PhotoUpload::status(const QString& text) const
{
    // An upload made without a status callback stays silent.
    if (m_status)
        m_status(text);
}

UploadResult PhotoUpload::UploadPhoto(qint64 vehicle, const QString& path, int slot)
{
    const SessionState& s = Session();
    // Digits only: the number in the photo name has no thousands separator.
    const QString photoName = QString::number(vehicle) + u'-' +
                              QStringLiteral("%1").arg(slot, 3, 10, QLatin1Char('0')) + u'.' + ExtensionOf(path);
    // The link is fixed before anything is sent and is returned whatever the outcome; only the
    // outcome changes.
    const UploadResult notSent{UploadOutcome::FileMissing, QStringLiteral("upload/foto/") + photoName};

    // A photo that is no longer there is not sent as an empty file.
    QFile file(path);
    if (FileExists(path) == 0 || !file.open(QIODevice::ReadOnly)) {
        status(QStringLiteral("File non trovato: ") + path);
        return notSent;
    }
    const QByteArray content = file.readAll();
    file.close();

    const QString url = s.UploadBaseUrl + QStringLiteral("post_dump.php");
    UploadAddress target;
    // Parsed first without a proxy to learn the server's own host and port, which the no_proxy
    // check needs.
    target.ParseURL(url, QString());
    // A server the no_proxy list names is reached straight, the way other programs reach it.
    if (!BypassesProxy(target.Host, target.Port, NoProxyList()))
        target.ParseURL(url, GetProxy());
    // The uploaded name takes the photo's local folder, or the archive path when the path has no
    // folder.
    const UploadOutcome outcome = SendUpload(target, FolderOf(path, s.ArchivePath) + photoName, content);
    return {outcome, notSent.link};
}

UploadOutcome PhotoUpload::SendUpload(const UploadAddress& target, const QString& fileName, const QByteArray& content)
{
    Close(); // a connection still open from an earlier upload is never left behind
    // This number is what every later check of m_upload compares against to tell whether this
    // upload is still current.
    const quint64 upload = ++m_upload;

    UploadRequest request;
    request.Host = target.HostHeader();
    request.Proxy = target.Proxy;
    request.Path = target.Path;
    request.UserAgent = QStringLiteral("VELTRIS");
    request.MimeBoundary = QLatin1String(UploadBoundary);
    request.AddFormData(QStringLiteral("Field1"), QStringLiteral("test field"));
    request.AddFile(QStringLiteral("File1"), fileName, content, MimeTypeOf(fileName));
    // The body is checked for the fixed boundary before any connection is made.
    if (request.BoundaryInData()) {
        status(QStringLiteral("Il file contiene il separatore della richiesta: upload non eseguito"));
        return UploadOutcome::BoundaryInData;
    }

    status(QStringLiteral("Mi sto connettendo al ") + target.Host);
    // A secure target gets a TLS socket; the unique_ptr owns it however the function ends.
    std::unique_ptr<QAbstractSocket> socket(target.Secure ? new QSslSocket : new QTcpSocket);
    // A proxy is written into the request itself; the socket goes where the target says.
    socket->setProxy(QNetworkProxy::NoProxy);
    // m_socket lets Close abort this socket while one of the loops below is waiting.
    m_socket = socket.get();

    QByteArray reply;
    int percentSent = 0;
    UploadOutcome outcome = connectTo(target, *socket, upload);
    if (outcome == UploadOutcome::Sent) {
        status(QStringLiteral("attendi..."));
        outcome = exchange(target, *socket, upload, request.GetPOSTQuery(), reply, percentSent);
    }

    // However it ended, the connection is closed now.
    if (m_upload == upload) {
        m_socket = nullptr;
        m_wait = nullptr;
    } else {
        outcome = UploadOutcome::Interrupted;
    }
    // Signals are cut before the abort, so its disconnected or error signal reaches no handler.
    socket->disconnect();
    socket->abort();

    const QString& host = target.Host;
    QString failure;
    switch (outcome) {
    case UploadOutcome::Sent:
        status(QStringLiteral("Pronto"));
        break;
    case UploadOutcome::ConnectFailed:
        failure = QStringLiteral("Non riesco a connettermi al ") + host;
        break;
    case UploadOutcome::CertificateRejected:
        failure =
            QStringLiteral("Il certificato del server ") + host + QStringLiteral(" non è valido: upload non eseguito");
        break;
    case UploadOutcome::SendFailed:
        failure = QStringLiteral("Invio al server ") + host + QStringLiteral(" non riuscito: upload non eseguito");
        break;
    case UploadOutcome::Stalled:
        failure = QStringLiteral("Il server ") + host +
                  QStringLiteral(" non riceve più dati da %1 secondi (inviato il %2%): upload non riuscito")
                      .arg(StallSeconds)
                      .arg(percentSent);
        break;
    case UploadOutcome::NoReply:
        failure = QStringLiteral("Nessuna risposta dal server ") + host +
                  QStringLiteral(" entro %1 secondi: upload non riuscito").arg(ReplySeconds);
        break;
    case UploadOutcome::ClosedWithoutReply:
        failure = QStringLiteral("Il server ") + host +
                  QStringLiteral(" ha chiuso la connessione senza rispondere: upload non riuscito");
        break;
    case UploadOutcome::Refused:
        failure = QStringLiteral("Il server ") + host + QStringLiteral(" ha risposto \"") + ReplyStatusLine(reply) +
                  QStringLiteral("\": upload non riuscito");
        break;
    case UploadOutcome::FileMissing:
    case UploadOutcome::BoundaryInData:
    case UploadOutcome::Interrupted: // the upload that ended it has the status line now
        break;
    }
    if (!failure.isEmpty()) {
        status(failure);
        qCWarning(lcUpload).noquote() << failure; // for the support log
    }
    return outcome;
}

void PhotoUpload::Close()
{
    // Bumping m_upload first tells a loop that returns later that it was ended here.
    ++m_upload;
    if (m_socket)
        m_socket->abort();
    if (m_wait)
        m_wait->quit();
    m_socket = nullptr;
    m_wait = nullptr;
}

UploadOutcome PhotoUpload::connectTo(const UploadAddress& target, QAbstractSocket& socket, quint64 upload)
{
    QEventLoop loop;
    bool over = false;
    // A signal can fire inside connectToHost itself; over records that, so exec is not entered
    // after the quit has already happened.
    auto end = [&] {
        over = true;
        loop.quit();
    };
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, end);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, end);
    auto* ssl = qobject_cast<QSslSocket*>(&socket);
    if (ssl) {
        QObject::connect(ssl, &QSslSocket::encrypted, &loop, end);
        ssl->connectToHostEncrypted(connectableHost(target.Host), target.Port);
    } else {
        QObject::connect(&socket, &QAbstractSocket::connected, &loop, end);
        socket.connectToHost(connectableHost(target.Host), target.Port);
    }
    m_wait = &loop;
    // The connect, TLS handshake included, gets ReplySeconds; when the timer runs out the loop
    // just ends and the state checks below decide.
    limit.start(ReplySeconds * 1000);
    if (!over && socket.state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    // Only the connections made to the loop are cut; any others on the socket stay.
    socket.disconnect(&loop);
    // After an interruption m_wait is left alone, since it may already point at a newer upload's
    // loop.
    if (m_upload != upload)
        return UploadOutcome::Interrupted;
    m_wait = nullptr;

    if (ssl) {
        if (ssl->isEncrypted())
            return UploadOutcome::Sent;
        // Handshake errors, or a failed handshake, mean the certificate was refused; any other
        // failure, timeout included, is a plain connect failure.
        if (!ssl->sslHandshakeErrors().isEmpty() || socket.error() == QAbstractSocket::SslHandshakeFailedError)
            return UploadOutcome::CertificateRejected;
        return UploadOutcome::ConnectFailed;
    }
    return socket.state() == QAbstractSocket::ConnectedState ? UploadOutcome::Sent : UploadOutcome::ConnectFailed;
}

UploadOutcome PhotoUpload::exchange(const UploadAddress& target, QAbstractSocket& socket, quint64 upload,
                                    const QByteArray& query, QByteArray& reply, int& percentSent)
{
    QEventLoop loop;
    bool closed = false;
    bool stalled = false;
    bool sending = true;
    const qint64 total = query.size();
    qint64 unsent = total;
    QElapsedTimer sinceMoved; // since a byte last reached the server
    QElapsedTimer waited;     // since the last one did
    int secondsLeft = ReplySeconds;
    auto waiting = [&] {
        status(QStringLiteral("In attesa di risposta ") + target.Host + QStringLiteral("... ") +
               QString::number(secondsLeft));
    };
    auto receive = [&] {
        // At most ReplyLimit bytes are read, in pieces of up to 8192; anything beyond stays
        // unread.
        while (socket.bytesAvailable() > 0 && reply.size() < ReplyLimit)
            reply += socket.read(std::min<qint64>(8192, ReplyLimit - reply.size()));
        if (reply.size() >= ReplyLimit) // enough to judge the answer by
            loop.quit();
    };
    auto peerGone = [&] {
        // Whatever arrived before the close is still taken in.
        receive();
        closed = true;
        loop.quit();
    };
    // The request is sent once the server has it all: then the time for the answer starts.
    auto measure = [&] {
        if (!sending)
            return;
        // Capped at total, so TLS overhead counted in the queues can never raise unsent above the
        // request size.
        const qint64 left = std::min(unsentBytes(socket), total);
        // Only a drop in unsent counts as progress, and only a drop restarts the stall clock.
        if (left < unsent) {
            unsent = left;
            sinceMoved.restart();
        }
        // With the queues empty the whole request has reached the server; from here the tick
        // counts down the reply time instead of watching for a stall.
        if (unsent == 0) {
            sending = false;
            percentSent = 100;
            waited.start();
            waiting();
        }
    };
    QTimer tick;
    // The queues are polled every 250 ms, since the kernel queue draining raises no signal of its
    // own.
    tick.setInterval(250);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        measure();
        if (sending) {
            // Example: a total of 200000 with 50000 unsent gives 75%.
            const int percent = int((total - unsent) * 100 / total);
            // No drop in unsent for StallSeconds ends the send as stalled.
            if (sinceMoved.hasExpired(StallSeconds * 1000)) {
                stalled = true;
                loop.quit();
            } else if (percent != percentSent) {
                percentSent = percent;
                status(QStringLiteral("Invio %1%…").arg(percent));
            }
        } else if (const int left = ReplySeconds - int(waited.elapsed() / 1000); left <= 0) {
            loop.quit();
        } else if (left != secondsLeft) {
            secondsLeft = left;
            waiting();
        }
    });
    QObject::connect(&socket, &QAbstractSocket::bytesWritten, &loop, measure);
    QObject::connect(&socket, &QAbstractSocket::readyRead, &loop, receive);
    QObject::connect(&socket, &QAbstractSocket::disconnected, &loop, peerGone);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, [&] {
        // An error while still connected is left to the timers; one that leaves the socket
        // unconnected is handled like the server closing.
        if (socket.state() != QAbstractSocket::ConnectedState)
            peerGone();
    });
    // write only buffers the data; a short count means the socket took none or only part of it.
    if (socket.write(query) != total)
        return UploadOutcome::SendFailed;
    m_wait = &loop;
    sinceMoved.start();
    tick.start();
    // A socket that dropped before the loop starts would never signal, so it is marked closed at
    // once.
    if (socket.state() == QAbstractSocket::ConnectedState)
        loop.exec();
    else
        closed = true;
    socket.disconnect(&loop);
    if (m_upload != upload)
        return UploadOutcome::Interrupted;
    m_wait = nullptr;
    // A last read takes in bytes that arrived after the loop ended.
    receive();

    // Any reply bytes, even after a stall or a close, go to ReplySucceeded; an empty reply is told
    // apart by how the wait ended.
    if (reply.isEmpty()) {
        if (stalled)
            return UploadOutcome::Stalled;
        return closed ? UploadOutcome::ClosedWithoutReply : UploadOutcome::NoReply;
    }
    return ReplySucceeded(reply) ? UploadOutcome::Sent : UploadOutcome::Refused;
}
