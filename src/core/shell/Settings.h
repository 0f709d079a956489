#pragma once

#include "storage/DbAdmin.h"

#include <QString>

// What the program reads from its settings file: where the databases are, the program's own
// database account, and the guest login. The file is the user's config folder's
// veltris/veltris.ini, or the path in VELTRIS_CONFIG. Missing keys take the defaults below.
struct AppSettings final {
    DbServer server;         // database/backend, host, port, user, password; sqlite: data_folder
    QString guestUser;       // guest/user
    QString guestDatabase;   // guest/database
    QString guestUploadUrl;  // guest/upload_url
    QString centralDatabase; // database/central

    static QString filePath();
    static AppSettings load();
};
