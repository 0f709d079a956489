#pragma once

#include "storage/DbConnection.h"
#include "storage/DbTransaction.h"
#include "storage/PackedRows.h"
#include "storage/Schema.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class DbRecordset;

// One column of the current row of a recordset. Value() is a null QVariant for Null.
class DbField final {
public:
    QVariant Value() const;
    // Buffers the value in the current row until Update().
    void setValue(const QVariant& value) const;
    QString name() const;

private:
    friend class DbRecordset;
    DbField(DbRecordset* recordset, int column) : m_recordset(recordset), m_column(column) {}
    DbRecordset* m_recordset;
    int m_column;
};

// What a recordset holds on the client: its statement, its rows and the rows changed or added
// here, the current row and the pending edit. Kept apart from the recordset so that a
// transaction can keep a copy and give it back; the rows read stay shared between copies.
struct DbRecordsetState {
    enum class Edit { None, Change, Add };

    std::optional<DbConnection> m_connection;
    QString m_statement;
    QVariantList m_binds;
    const TableDef* m_table = nullptr;
    bool m_wholeTable = false; // the statement reads every column of m_table
    quint64 m_epoch = 0;       // the connection's epoch when the recordset was opened
    bool m_open = false;
    bool m_fetched = false;
    bool m_hasRows = true; // the statement answers with rows: assumed until it runs, then the driver's answer

    QStringList m_names;
    std::vector<const ColumnDef*> m_columns; // nullptr for a column that is not one of the table's
    int m_keyColumn = -1;
    int m_versionColumn = -1;

    // The rows: those the server returned stay in m_query (a result held on the client) or are
    // packed in m_read; rows added or changed here are kept in m_local. m_rows maps each row, in
    // order, to a row read (>= 0) or to m_local[-1 - n]. m_query is declared after the
    // connection, so that it goes first: the connection may be its last holder.
    std::optional<QSqlQuery> m_query;
    std::shared_ptr<const PackedRows> m_read;
    std::vector<std::vector<QVariant>> m_local;
    std::vector<int> m_rows;
    int m_position = 0;          // -1 before the first row, rowCount() after the last
    bool m_onDeletedRow = false; // the current row was deleted; the next move goes on from it

    Edit m_edit = Edit::None;
    std::vector<QVariant> m_editRow;
    std::vector<bool> m_changed;
};

// The rows of one statement, held on the client, with a current row.
//
// A SELECT is run when its rows are first needed, so a recordset opened only to add rows
// never reads the table. Update and Delete locate their row by the table's key and refuse,
// with DbCode::RowChanged, a row that another connection changed since it was read.
//
// A recordset changed while a transaction is open on its connection (edited, moved, opened
// anew, read) keeps the state it had when the transaction began. When the transaction ends
// without being committed, the recordset takes that state back on its next use: the pending
// edit, an AddNew row with its key and values, the rows and their row versions, the position.
// So the next Update writes what the caller's boxes show, and nothing that was never stored
// is taken for stored.
class DbRecordset final : private DbRecordsetState {
public:
    DbRecordset();
    ~DbRecordset();
    DbRecordset(DbRecordset&&) noexcept;
    DbRecordset& operator=(DbRecordset&&) noexcept;
    Q_DISABLE_COPY(DbRecordset)

    // Runs a SELECT (rows read on first use) or a DELETE (run at once, no rows). Values the
    // user typed are passed in binds, never pasted into the statement. table names the table
    // that AddNew, Update and Delete write to; without it the rows are read-only.
    void OpenRs(const DbConnection& connection, const QString& statement, const QVariantList& binds = {},
                const QString& table = {});
    void CloseRecordset();
    // Runs a statement whose rows are not used; affected receives the number of rows it changed.
    void Execute(const QString& statement, const DbConnection& connection, qint32 options1 = -1, qint32 options2 = -1,
                 qint32 options3 = -1, qint32* affected = nullptr);
    void Close();
    bool isOpen();

    qint32 RecordCount();
    bool Bof();
    bool Eof();
    void MoveFirst();
    void MoveLast();
    void MovePrevious();
    void MoveNext();

    // The column of that name, letter case ignored.
    DbField Fields(QStringView name);

    void AddNew();
    void Update();
    // Drops the pending edit of the current row, or the row AddNew began: the row reads as stored.
    void CancelUpdate();
    // Runs the statement again (rows read on next use); a pending edit is dropped.
    void Requery();
    void Delete();

    // Row-indexed reads for grid models; they do not move the current row. Rows are numbered
    // from 0 in the recordset's order, columns as columnIndex finds them.
    int rowCount();
    int columnIndex(QStringView name);
    QVariant valueAt(int row, int column);

private:
    friend class DbField;

    // The state when the transaction began, kept until the transaction's outcome is known.
    struct Journal {
        std::shared_ptr<DbTransactionOutcome> outcome;
        DbRecordsetState before;
    };

    // Takes back the state a transaction that was not committed found; every use starts here.
    void settle();
    // Keeps the state for the transaction open on the connection, before it changes.
    void keepForTransaction(const std::optional<DbConnection>& connection);
    void requireOpen();
    void setColumns(QStringList names);
    void setColumnsFromTable();
    void ensureFetched();
    void ensureCurrentRow();
    int columnCount() const { return int(m_names.size()); }
    int heldRows() const;
    bool hasCurrentRow() const;
    QVariant cell(int row, int column);
    void keepLocally(int row, std::vector<QVariant> values);
    QVariant value(int column);
    QString doing(const char* what) const;

    // Reading the rows, and merging those added before (DbRecordsetFetch.cpp).
    void fetch();
    void mergeAdded(const QStringList& addedNames, std::vector<std::vector<QVariant>> added);

    // The edit buffer and the statements that write it (DbRecordsetEdit.cpp).
    void setValue(int column, const QVariant& value);
    void cancelEdit();
    // Tells the open transaction how a row was written, for a COMMIT whose answer may be lost.
    enum class Written { Added, Changed, Deleted };
    void noteWritten(Written how, const QVariant& key);

    std::optional<Journal> m_journal;
};
