#include "storage/DbTransaction.h"

#include "storage/DbConnectionImpl.h"
#include "storage/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Open transactions of this thread that began a unit of work, for the savepoints of DbStep.
thread_local std::vector<DbTransaction*> openTransactions;
// Steps under way on this thread, outermost first, that may still owe a savepoint.
thread_local std::vector<DbStep*> openSteps;
thread_local bool settingMarks = false;

} // namespace

bool DbTransactionOutcome::committed()
{
    if (m_state == State::InDoubt)
        m_state = m_witness() ? State::Committed : State::Failed;
    return m_state == State::Committed;
}

void DbTransactionOutcome::noteWritten(Witness witness, bool added)
{
    if (!wantsWitness(added))
        return;
    m_witness = std::move(witness);
    m_witnessAdded = added;
}

void DbTransactionOutcome::finish(State state)
{
    if (m_state != State::Open)
        return;
    m_state = state == State::InDoubt && !m_witness ? State::Failed : state;
    if (m_state != State::InDoubt)
        m_witness = nullptr; // it may hold recordset state
}

DbTransaction::DbTransaction(const DbConnection& connection) : m_connection(connection)
{
    DbConnection::Impl& d = *m_connection.d;
    if (d.liveDepth() == 0) {
        m_connection.execReopening(SqlDialect::beginTransaction(m_connection.backend()));
        d.transactionSession = d.session;
        d.transactionDepth = 0;
        m_owner = true;
        m_outcome = std::make_shared<DbTransactionOutcome>();
        d.outcome = m_outcome;
        openTransactions.push_back(this);
    }
    m_session = d.session;
    ++d.transactionDepth;
}

DbTransaction::~DbTransaction()
{
    DbConnection::Impl& d = *m_connection.d;
    if (m_owner) {
        std::erase(openTransactions, this);
        m_outcome->finish(DbTransactionOutcome::State::Failed); // unless it ended already
        if (d.outcome == m_outcome)
            d.outcome.reset();
    }
    // A transaction of an earlier opening went with it: nothing to undo, nothing to count.
    if (m_session != d.session)
        return;
    if (m_owner && !m_done) {
        try {
            m_connection.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
            // The server drops an unfinished transaction with the connection anyway.
        }
    }
    --d.transactionDepth;
}

void DbTransaction::Commit()
{
    if (m_owner && !m_done) {
        if (m_session != m_connection.d->session)
            throw m_connection.d->failure(DbCode::ConnectionFailed,
                                          QStringLiteral("the connection was closed during the transaction"),
                                          QStringLiteral("COMMIT"));
        // Through the driver: PostgreSQL answers the COMMIT of a transaction that a failed
        // statement aborted with ROLLBACK, which the driver reports as the failure it is.
        QSqlDatabase db = m_connection.database();
        if (!db.commit()) {
            try {
                m_connection.fail(db.lastError(), QStringLiteral("COMMIT"));
            } catch (const DbError& error) {
                // The server may have carried out a COMMIT whose answer the lost connection never brought.
                const bool inDoubt =
                    error.number() == DbCode::ConnectionFailed && m_connection.backend() == DbBackend::Postgres;
                m_outcome->finish(inDoubt ? DbTransactionOutcome::State::InDoubt : DbTransactionOutcome::State::Failed);
                throw;
            }
        }
        m_outcome->finish(DbTransactionOutcome::State::Committed);
    }
    m_done = true;
}

DbStep::DbStep()
{
    for (DbTransaction* transaction : openTransactions)
        if (transaction->m_session == transaction->m_connection.d->session)
            m_waiting.push_back(transaction);
    if (!m_waiting.empty())
        openSteps.push_back(this);
}

DbStep::~DbStep()
{
    undo();
}

void DbStep::beforeStatement(const DbConnection& connection)
{
    if (openSteps.empty() || settingMarks)
        return;
    static quint64 counter = 0;
    settingMarks = true;
    try {
        for (DbStep* step : openSteps) {
            // A transaction that ended meanwhile owes nothing any more.
            std::erase_if(step->m_waiting, [](DbTransaction* t) { return !std::ranges::count(openTransactions, t); });
            const auto owed = std::ranges::find_if(step->m_waiting,
                                                   [&](DbTransaction* t) { return t->m_connection.d == connection.d; });
            if (owed == step->m_waiting.end())
                continue;
            const bool sameOpening = (*owed)->m_session == connection.d->session;
            step->m_waiting.erase(owed);
            if (!sameOpening)
                continue;
            const QString name = QStringLiteral("veltris_step_%1").arg(++counter);
            connection.exec(QStringLiteral("SAVEPOINT ") + name);
            step->m_marks.emplace_back(connection, name);
        }
    } catch (const DbError&) {
        settingMarks = false;
        throw;
    }
    settingMarks = false;
}

void DbStep::leave() noexcept
{
    m_waiting.clear();
    std::erase(openSteps, this);
}

void DbStep::keep()
{
    leave();
    const auto marks = std::exchange(m_marks, {});
    for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark)
        mark->first.exec(QStringLiteral("RELEASE SAVEPOINT ") + mark->second);
}

void DbStep::undo() noexcept
{
    leave();
    const auto marks = std::exchange(m_marks, {});
    for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark) {
        try {
            mark->first.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + mark->second);
            mark->first.exec(QStringLiteral("RELEASE SAVEPOINT ") + mark->second);
        } catch (const DbError&) {
            // The transaction itself is gone: there is nothing left to undo.
        }
    }
}
