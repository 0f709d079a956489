#pragma once

#include "storage/DbConnection.h"

#include <QString>

// The session's facts every window reads: the connection, who is logged in, the dealer's
// database and archive folder. Windows keep their own recordsets; none is shared here.
struct SessionState final {
    DbConnection Connection;
    QString DatabaseName;
    QString UploadBaseUrl;
    qint16 LoggedIn = 0; // -1 logged in, 0 not
    QString ArchivePath; // ends with the platform's folder separator once set
    QString BaseFontName;
    float BaseFontSize = 0;
};

// The one SessionState of the process.
SessionState& Session();
