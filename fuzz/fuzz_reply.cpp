// The server's reply to an upload: whether its status line says the file was taken, and the
// line shown to the user when it was not.
#include "FuzzSupport.h"

#include "core/photos/UploadRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray reply = bytesOf(data, size);
    const bool sent = ReplySucceeded(reply);
    const QString line = ReplyStatusLine(reply);
    FUZZ_REQUIRE(line.size() <= 80);
    FUZZ_REQUIRE(!line.contains(u'\n'));
    FUZZ_REQUIRE(!sent || line.startsWith(QLatin1String("HTTP/1.")));
    return 0;
}
