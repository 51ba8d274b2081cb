/*
 * GoogleTest finds these overloads by argument-dependent lookup, so they stay in the global
 * namespace, where the Qt types are.
 */
#pragma once

// Lets GoogleTest print Qt values as text in failure messages.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << "QByteArray(\"" << bytes.toStdString() << "\")";
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[';
    // The separator precedes every text but the first: two texts print as ["a", "b"], an empty
    // list as [].
    for (qsizetype i = 0; i < texts.size(); ++i)
        *out << (i ? ", " : "") << '"' << texts[i].toStdString() << '"';
    *out << ']';
}
