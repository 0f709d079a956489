#pragma once

#include "storage/DbConnection.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

// The rows of the vehicle list: every vehicle in plate order, with what the list shows of it.
// Read in full the first time; afterwards only what changed is read again. Every write of a
// vehicle goes through the recordset, which counts it in the row's VER_RIGA: a row whose key
// and version the list holds already is the row it holds.
class VehicleListRows final {
public:
    struct Row {
        qint64 id; // ID_CNT
        int version;
        QString plate;
        QString description;
        QDate sold; // DVENDITA: null while in stock
    };

    // Reads the keys and versions of every vehicle in plate order, then the rows added or
    // changed since the last read; false when nothing changed. aboutToChange is called just
    // before the rows change. Throws DbError; the rows stay as they were then.
    bool refresh(const DbConnection& connection, const std::function<void()>& aboutToChange = {});

    const std::vector<Row>& rows() const { return m_rows; }

private:
    std::vector<Row> m_rows;
};
