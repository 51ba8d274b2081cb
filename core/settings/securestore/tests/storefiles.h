#pragma once

// Small helpers of the secure store's tests: reading and writing store files as bytes, and
// the texts that must never appear in a store file.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace Kelvane::Settings::Testing {

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

/// The ways a text could show in a file: UTF-8, UTF-16 in both byte orders, Latin-1 where
/// it fits, and Base64 and hex of the UTF-8.
inline QList<QByteArray> encodingsOf(const QString& text)
{
    QList<QByteArray> forms;
    const QByteArray utf8 = text.toUtf8();
    forms << utf8 << utf8.toBase64() << utf8.toHex();
    QByteArray little;
    QByteArray big;
    for (const QChar unit : text) {
        little.append(char(unit.unicode() & 0xff)).append(char(unit.unicode() >> 8));
        big.append(char(unit.unicode() >> 8)).append(char(unit.unicode() & 0xff));
    }
    forms << little << big;
    if (text.toLatin1() != utf8 && QString::fromLatin1(text.toLatin1()) == text)
        forms << text.toLatin1();
    return forms;
}

/// The entries of the folder whose names begin with the file's name and ".damaged-".
inline QStringList damagedCopies(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
}

} // namespace Kelvane::Settings::Testing
