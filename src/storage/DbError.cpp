#include "storage/DbError.h"

DbError::DbError(int number, QString message, QString context, QString database)
    : m_number(number), m_message(std::move(message)), m_context(std::move(context)), m_database(std::move(database)),
      m_what(describe().toUtf8())
{}

QString DbError::describe() const
{
    QString text = QString::number(m_number) + QLatin1String(": ") + m_message;
    if (!m_database.isEmpty())
        text += QLatin1String(" [") + m_database + u']';
    if (!m_context.isEmpty())
        text += QLatin1String(" (") + m_context + QLatin1Char(')');
    return text;
}
