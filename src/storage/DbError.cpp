/*
 * Builds the errors the storage layer throws and logs each one once, as it is made. describe()
 * gives the one-line text that both the log and what() carry; m_what is declared last, so
 * describe() there sees every other member already set.
 */
#include "storage/DbError.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDatabase, "veltris.database")

DbError::DbError(int number, QString message, QString context, QString database, QStringList values)
    : m_number(number), m_message(std::move(message)), m_context(std::move(context)), m_database(std::move(database)),
      m_values(std::move(values)), m_what(describe().toUtf8())
{
    // Every failure once, with its number and what was being done, for the support log.
    qCWarning(lcDatabase).noquote() << describe();
}

QString DbError::describe() const
{
    QString text = QString::number(m_number) + QLatin1String(": ") + m_message;
    // Empty parts are left out: 3021 with no database and no context reads just "3021: " and the
    // message.
    if (!m_database.isEmpty())
        text += QLatin1String(" [") + m_database + u']';
    if (!m_context.isEmpty())
        text += QLatin1String(" (") + m_context + QLatin1Char(')');
    return text;
}
