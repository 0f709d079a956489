#pragma once

#include "storage/DbAdmin.h"

#include <QString>
#include <optional>

// A settings file, or one of its keys, that cannot be used as it is. key is the file's own
// spelling ("database/port"), empty when the whole file is at fault.
struct SettingsProblem final {
    enum Kind {
        Missing,        // the file named by --config or VELTRIS_CONFIG does not exist
        Unreadable,     // no permission to read the file
        NotAFile,       // the path names a folder or something else that is not a file
        Malformed,      // not in INI format
        UnknownBackend, // database/backend is neither sqlite nor postgres
        BadPort,        // database/port is not a port number
        Unquoted,       // a comma split the value into a list: it needs double quotes
        UnclosedQuote,  // a value opens double quotes and does not close them on its line
    };
    Kind kind;
    QString file;
    QString key;
    QString value;

    // What the program tells the user, in Italian.
    QString message() const;
};

// What the program reads from its settings file: where the databases are, the program's own
// database account, and the guest login. The file is the user's config folder's
// veltris/veltris.ini, which need not exist, or the path in VELTRIS_CONFIG (set by --config),
// which must. Missing keys take the defaults below. A UTF-8 byte-order mark at the start of
// the file is allowed.
struct AppSettings final {
    DbServer server;         // database/backend, host, port, user, password; sqlite: data_folder
    QString guestUser;       // guest/user; empty switches the guest login off
    QString guestDatabase;   // guest/database
    QString guestUploadUrl;  // guest/upload_url
    QString centralDatabase; // database/central
    // Both kinds of server whatever the backend, for moving the data from one to the other.
    DbServer embedded; // database/data_folder
    DbServer postgres; // database/host, port, user, password

    // The first thing found wrong with the file; nothing may be started on these settings then.
    std::optional<SettingsProblem> problem;

    static QString filePath();
    static AppSettings load();
};
