#pragma once

#include "storage/DbConnection.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// How a transaction ended. The recordsets edited in it keep what they did when it was committed
// and take back the state they had when it began otherwise (see DbRecordset).
class DbTransactionOutcome final {
public:
    // Whether a row the transaction wrote through a recordset stands as the transaction left it;
    // throws DbError when that cannot be looked up.
    using Witness = std::function<bool()>;

    bool isOpen() const { return m_state == State::Open; }
    // Whether it was committed. A COMMIT whose answer was lost with the connection may have been
    // carried out: the first time this is asked, a row it wrote tells (throws DbError while the
    // server cannot be asked; asked again later).
    bool committed();
    // A row written: one the transaction added tells for sure, so it is kept over any other.
    bool wantsWitness(bool added) const { return !m_witness || (added && !m_witnessAdded); }
    void noteWritten(Witness witness, bool added);

private:
    friend class DbTransaction;
    enum class State { Open, Committed, Failed, InDoubt };
    void finish(State state);

    State m_state = State::Open;
    Witness m_witness;
    bool m_witnessAdded = false;
};

// A unit of writes that stands or falls together: rolls back unless Commit() was called.
// Nested transactions join the outer one. A connection found lost at BEGIN has sent nothing of
// the transaction yet: it is opened again and the transaction begins there.
class DbTransaction final {
public:
    explicit DbTransaction(const DbConnection& connection);
    ~DbTransaction();
    Q_DISABLE_COPY_MOVE(DbTransaction)

    // Throws DbError when the transaction could not be made to stand, also when the connection
    // was lost since it began: then nothing of it was written.
    void Commit();

private:
    friend class DbStep;
    DbConnection m_connection;
    quint64 m_session = 0; // the opening of the connection the transaction began in
    bool m_owner = false;
    bool m_done = false;
    std::shared_ptr<DbTransactionOutcome> m_outcome; // the outermost one's only
};

// One step of a command (see attempt()): within the transactions open when it began it runs
// under a savepoint, so that a failed step is undone alone and the transaction goes on. The
// savepoint is set only once the step sends a statement on that transaction's connection: a
// step that only reads or writes what the client holds costs nothing, and neither does a step
// outside transactions.
class DbStep final {
public:
    DbStep();
    // Undoes the step unless it was kept.
    ~DbStep();
    Q_DISABLE_COPY_MOVE(DbStep)

    void keep();
    void undo() noexcept;

    // Sets the savepoints the steps under way still owe connection's transaction, outermost
    // first; called before each statement sent on it. Throws DbError when one cannot be set.
    static void beforeStatement(const DbConnection& connection);

private:
    void leave() noexcept;

    std::vector<DbTransaction*> m_waiting; // open when the step began, no savepoint set in them yet
    std::vector<std::pair<DbConnection, QString>> m_marks;
};
