#pragma once

#include "storage/DbConnection.h"
#include "storage/DbRecordset.h"

#include <QDate>
#include <QString>

// The process-wide state every window reads: the connection, who is logged in, the
// archive folder, and one shared recordset per table that several windows use.
struct SessionState final {
    DbConnection Connection;
    QString DatabaseName;
    QString UploadBaseUrl;
    qint16 LoggedIn = 0; // -1 logged in, 0 not
    QString ArchivePath; // ends with the platform's folder separator once set
    QDate Today;
    QString BaseFontName;
    float BaseFontSize = 0;

    DbRecordset CompanyHeader;
    DbRecordset Agenda;
    DbRecordset Clients;
};

// The one SessionState of the process.
SessionState& Session();
