#pragma once

#include "core/photos/UploadAddress.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QAbstractSocket;
class QEventLoop;

// The text after the last "." of the file's own name (what follows the last "/" or "\") in
// lower case; "" when the name has none or path is shorter than 3 characters.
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
    Stalled, // the server stopped taking the request's bytes before the last one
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
// through the status callback: the share of the request sent, then the seconds left for the
// answer, which count from the moment the last byte has reached the server. Sending and waiting
// never block the window: the events of the program go on being handled. A new upload, or
// Close(), ends the one still going on and closes its connection.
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
    UploadOutcome SendUpload(const UploadAddress& target, const QString& fileName, const QByteArray& content);

    // Closes the connection of an upload still going on; that upload ends as Interrupted.
    void Close();

    // How long the server has to answer once it has the whole request, in whole seconds.
    static constexpr int ReplySeconds = 10;
    // How long a send may go on without a byte reaching the server, in whole seconds.
    static constexpr int StallSeconds = 20;
    // The most of a reply that is kept: its status line and a little text are all it is read for.
    static constexpr qsizetype ReplyLimit = 64 * 1024;

private:
    void status(const QString& text) const;
    UploadOutcome connectTo(const UploadAddress& target, QAbstractSocket& socket, quint64 upload);
    // Sends the request and collects the reply until the server closes the connection, the
    // time for the answer is up or the line stops moving; percentSent tells how far it got.
    UploadOutcome exchange(const UploadAddress& target, QAbstractSocket& socket, quint64 upload,
                           const QByteArray& query, QByteArray& reply, int& percentSent);

    Status m_status;
    QAbstractSocket* m_socket = nullptr; // the connection of the upload going on
    QEventLoop* m_wait = nullptr;        // its wait
    quint64 m_upload = 0;                // which upload is the one going on
};
