/*
 * Builds the bytes of a multipart upload POST from queued form fields and files, and reads the
 * first line of a server's reply; GetPOSTQuery writes fields before files, each part between
 * boundary delimiters, and BoundaryInData checks the same encoded bytes that GetPOSTQuery would
 * send.
 */
#include "core/photos/UploadRequest.h"

#include "core/printing/WinAnsi.h"

namespace {

const QByteArray CrLf = QByteArrayLiteral("\r\n");

// A name inside the quotes of a disposition: a quote or a line break there would end the
// header early, so they are written as browsers write them.
QByteArray quoted(const QString& text)
{
    // Percent escapes keep a quote or line break in a name from closing the quoted value early:
    // a"b becomes a%22b.
    QString safe = text;
    safe.replace(u'"', QLatin1String("%22")).replace(u'\r', QLatin1String("%0D")).replace(u'\n', QLatin1String("%0A"));
    return '"' + ToWinAnsi(safe) + '"';
}

} // namespace

void UploadRequest::AddFormData(const QString& name, const QString& value)
{
    m_values.append({name, value});
}

void UploadRequest::AddFile(const QString& name, const QString& fileName, const QByteArray& content,
                            const QString& contentType)
{
    m_files.append({name, fileName, content, contentType});
}

bool UploadRequest::BoundaryInData() const
{
    // Values are checked after the same Windows ANSI conversion used when sending, so the test
    // sees the bytes the server gets.
    const QByteArray boundary = ToWinAnsi(MimeBoundary);
    for (const FormValue& v : m_values)
        if (ToWinAnsi(v.value).contains(boundary))
            return true;
    for (const File& f : m_files)
        if (f.content.contains(boundary))
            return true;
    return false;
}

QByteArray UploadRequest::GetPOSTQuery() const
{
    const QByteArray delimiter = "--" + ToWinAnsi(MimeBoundary);
    QList<QByteArray> parts;
    for (const FormValue& v : m_values)
        parts << "Content-Disposition: form-data; name=" + quoted(v.name) + CrLf + CrLf + ToWinAnsi(v.value);
    for (const File& f : m_files)
        parts << "Content-Disposition: attachment; name=" + quoted(f.name) + "; filename=" + quoted(f.fileName) + CrLf +
                     "Content-Type: " + ToWinAnsi(f.contentType) + CrLf + CrLf + f.content;

    QByteArray body = delimiter + CrLf;
    // With no parts the body is just an opening and a closing delimiter; with two it is delimiter,
    // part, delimiter, part, then the final delimiter followed by "--".
    if (parts.isEmpty())
        body += delimiter + "--" + CrLf;
    for (qsizetype i = 0; i < parts.size(); ++i)
        body += parts[i] + CrLf + delimiter + (i + 1 < parts.size() ? CrLf : "--" + CrLf);

    return "POST " + ToWinAnsi(Proxy + Path) + " HTTP/1.0" + CrLf + "Accept: */*" + CrLf +
           "User-Agent: " + ToWinAnsi(UserAgent) + CrLf + "Host: " + ToWinAnsi(Host) + CrLf +
           "Content-Type: multipart/form-data, boundary=" + ToWinAnsi(MimeBoundary) + CrLf +
           "Content-Length: " + QByteArray::number(body.size()) + CrLf + CrLf + body;
}

QString ReplyStatusLine(const QByteArray& reply)
{
    qsizetype end = reply.indexOf('\n');
    if (end < 0)
        end = reply.size();
    return QString::fromLatin1(reply.left(std::min<qsizetype>(end, 80))).trimmed();
}

bool ReplySucceeded(const QByteArray& reply)
{
    if (!reply.startsWith("HTTP/1."))
        return false;
    // For "HTTP/1.1 204 No Content" the second word is 204, a success; a code that is not a number
    // fails.
    const QList<QByteArray> words = reply.left(reply.indexOf('\n')).simplified().split(' ');
    bool number = false;
    const int code = words.size() > 1 ? words[1].toInt(&number) : 0;
    return number && code >= 200 && code <= 299;
}
