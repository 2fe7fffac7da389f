/*
 * Turns SQLite result codes into French causes, keeping SQLite's own message in brackets, and
 * tells lock conflicts apart from other errors.
 */
#include "store/SqlErrors.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace SqlErrors {

QString cause(int code, const QString& raw)
{
    QString french;
    // The low byte is the primary code, so extended codes share its case: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xff gives 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        french = u"la base est utilisée par un autre programme"_s;
        break;
    case SQLITE_READONLY:
        french = u"la base est en lecture seule"_s;
        break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        french = u"l'opération n'est pas autorisée sur cette base"_s;
        break;
    case SQLITE_FULL:
        french = u"le disque est plein"_s;
        break;
    case SQLITE_IOERR:
        french = u"le disque n'a pas pu être lu ou écrit"_s;
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        french = u"le fichier de la base est endommagé"_s;
        break;
    case SQLITE_CANTOPEN:
        french = u"le fichier de la base n'a pas pu être ouvert"_s;
        break;
    case SQLITE_MISUSE:
        french = u"aucune base n'est ouverte"_s;
        break;
    case SQLITE_TOOBIG:
        french = u"une valeur est trop grande"_s;
        break;
    case SQLITE_NOMEM:
        french = u"la mémoire manque"_s;
        break;
    case SQLITE_ERROR:
        // SQLITE_ERROR covers many different failures, so the start of the message has to tell
        // them apart: "no such table: pret" matches here, and a text that matches nothing leaves
        // french empty.
        if (raw.startsWith(u"no such table"_s) || raw.startsWith(u"no such column"_s))
            french = u"la base n'a pas la forme d'un catalogue"_s;
        else if (raw.startsWith(u"not authorized"_s))
            french = u"l'opération n'est pas autorisée sur cette base"_s;
        break;
    default:
        break;
    }
    // With no French cause the message goes out alone, without brackets.
    if (french.isEmpty())
        return raw;
    return french + u" ("_s + raw + u')';
}

QString cause(const SQLite::Exception& error)
{
    return cause(error.getErrorCode(), QString::fromUtf8(error.what()));
}

bool isBusy(const SQLite::Exception& error)
{
    // Masked as in cause(), so that extended busy and locked codes count too.
    const int code = error.getErrorCode() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

} // namespace SqlErrors
