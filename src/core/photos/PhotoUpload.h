#pragma once

#include "core/photos/CURL.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QAbstractSocket;
class QEventLoop;

// The text after the last "." of path in lower case; "" when there is none or path is shorter
// than 3 characters.
QString ExtensionOf(const QString& path);
// The path up to and including its last folder separator ("/" or "\"), or otherwise when it
// has none.
QString FolderOf(const QString& path, const QString& otherwise);
// The content type the server is told for a file name, by its extension.
QString MimeTypeOf(const QString& fileName);

// The fixed boundary word of the upload's multipart body.
inline constexpr char UploadBoundary[] = "VeltrisConfineFotoQzxKwjPbrmTghy";

// How an upload ended. Only Sent means the server took the file (an HTTP 2xx answer).
enum class UploadOutcome {
    Sent,
    FileMissing,
    ConnectFailed,
    CertificateRejected,
    BoundaryInData,
    SendFailed,
    NoReply,
    ClosedWithoutReply,
    Refused, // the server answered with a status other than 2xx, or with no HTTP status line
    Interrupted,
};

struct UploadResult {
    UploadOutcome outcome;
    QString link; // "upload/foto/" + the photo name; the slot takes it only when Sent
};

// Sends photos to the dealer's upload script, one at a time, and tells how far it has got
// through the status callback. Waiting for the server never blocks the window: the events of
// the program go on being handled while a status counts the seconds down. A new upload, or
// Close(), ends the one still waiting and closes its connection.
class PhotoUpload final {
public:
    using Status = std::function<void(const QString&)>;
    explicit PhotoUpload(Status status);
    ~PhotoUpload();
    Q_DISABLE_COPY_MOVE(PhotoUpload)

    // Uploads the file at path as photo slot (1-8) of the vehicle whose ID_CNT is vehicle to
    // Session().UploadBaseUrl + "post_dump.php", through GetProxy()'s proxy.
    UploadResult UploadPhoto(qint64 vehicle, const QString& path, int slot);
    // The request of one file to target; the file name is the one the server is given.
    UploadOutcome SendUpload(const CURL& target, const QString& fileName, const QByteArray& content);

    // Closes the connection of an upload still going on; that upload ends as Interrupted.
    void Close();

    // How long the server has to answer, in whole seconds.
    static constexpr int ReplySeconds = 10;

private:
    void status(const QString& text) const;
    UploadOutcome connectTo(const CURL& target, QAbstractSocket& socket, quint64 upload);
    // The server's reply, collected until it closes the connection or the time is up.
    UploadOutcome awaitReply(const CURL& target, QAbstractSocket& socket, quint64 upload, QByteArray& reply);

    Status m_status;
    QAbstractSocket* m_socket = nullptr; // the connection of the upload going on
    QEventLoop* m_wait = nullptr;        // its wait
    quint64 m_upload = 0;                // which upload is the one going on
};
