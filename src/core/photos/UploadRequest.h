#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The multipart POST of one upload, built byte by byte in the form the dealer's server script
// reads: HTTP/1.0, "multipart/form-data, boundary=", form fields first, then the files as
// attachments. Texts go out in Windows ANSI bytes, file contents unchanged.
class UploadRequest final {
public:
    QString Host;
    QString Path;
    QString Proxy;
    QString UserAgent;
    QString MimeBoundary;

    void AddFormData(const QString& name, const QString& value);
    void AddFile(const QString& name, const QString& fileName, const QByteArray& content, const QString& contentType);

    // True when the boundary occurs in a value or a file: the server would cut the body there,
    // so such a request must not be sent.
    bool BoundaryInData() const;
    // The whole request: request line, headers, empty line, body.
    QByteArray GetPOSTQuery() const;

private:
    struct FormValue {
        QString name;
        QString value;
    };
    struct File {
        QString name;
        QString fileName;
        QByteArray content;
        QString contentType;
    };
    QList<FormValue> m_values;
    QList<File> m_files;
};

// The first line of a server's reply, as far as it can be shown on the status line.
QString ReplyStatusLine(const QByteArray& reply);
// Whether a server's reply tells that it took the request: an HTTP/1.x status line with a 2xx code.
bool ReplySucceeded(const QByteArray& reply);
