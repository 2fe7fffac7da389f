/*
 * Supplies the SQL text, column names and search pattern for reading the record sets that
 * documents are filled from. definition() holds a fixed select list, ordering and column list for
 * a set; statement() puts one search condition between the first two, with a parameter that is
 * bound to the result of pattern(). The overdue loans take no statement, so columns() and
 * statement() turn them aside before definition() is asked, and their column names come from
 * ReminderLetters.
 */
#include "documents/DataSet.h"

#include "documents/ReminderLetters.h"
#include "store/Sql.h"

namespace DataSets {
namespace {

// columns repeats the aliases of select in the same order: statement() accepts a search column
// only from this list and falls back to its first entry. select ends with a space and ordering
// begins with one, so the condition fits between them.
struct Definition {
    const char* select;
    const char* ordering;
    QStringList columns;
};

const Definition& definition(DataSet set)
{
    // The inner joins leave out a book whose author, publisher, rangement, category or subcategory
    // has no matching row. The reference joins two columns with a hyphen, so souscategorie 12 and
    // classement 3 give "12-3".
    static const Definition books{
        "SELECT    livres.titre as 'livres_titre',auteur.nom as 'auteur_nom' ,auteur.prenom as 'auteur_prenom', "
        "editeur.nomediteur as 'editeur_nom_editeur', livres.sortie as 'livres_date_sortie', livres.isbn as "
        "'livres_isbn', livres.note as 'livres_notes' , livres.resume as 'livres_resume' , rangement.nom as "
        "'livres_rangement', categories.nomcate as 'livres_categorie_nom', souscategorie.nomsouscat  as "
        "'livres_souscategorie', livres.souscategorie ||'-'|| livres.classement as 'livres_reference', livres.type "
        "as 'livres_type', livres.langue as 'livres_langue' FROM livres INNER JOIN auteur  ON auteur.id = "
        "livres.auteur join editeur on editeur.id=livres.edition inner join rangement on "
        "rangement.id=livres.rangement INNER JOIN categories ON  categories.idc=livres.categorie inner join "
        "souscategorie on souscategorie.idsc=livres.souscategorie ",
        " order by livres_titre ",
        {"livres_titre", "auteur_nom", "auteur_prenom", "editeur_nom_editeur", "livres_date_sortie", "livres_isbn",
         "livres_notes", "livres_resume", "livres_rangement", "livres_categorie_nom", "livres_souscategorie",
         "livres_reference", "livres_type", "livres_langue"}};
    static const Definition authors{
        "SELECT   auteur.nom as 'auteur_nom',auteur.prenom as 'auteur_prenom',auteur.naissance as "
        "'auteur_naissance', auteur.lieudenaissance as 'auteur_lieunaissance',auteur.mort as 'auteur_mort', "
        "auteur.nationalite As 'auteur_nationalite', auteur.biographie As 'auteur_biographie' from auteur ",
        " order by auteur.nom",
        {"auteur_nom", "auteur_prenom", "auteur_naissance", "auteur_lieunaissance", "auteur_mort", "auteur_nationalite",
         "auteur_biographie"}};
    static const Definition publishers{
        "Select  nomediteur as 'editeur_nom', adresse1 as 'editeur_adresse1', adresse2 as 'editeur_adresse2', "
        "codepostal as 'editeur_codepostal', ville as 'editeur_ville', notes as 'editeur_notes', annefondation as "
        "'editeur_annee_fondation', fondateur as 'editeur_fondateur', pays as 'editeur_pays' from editeur ",
        " order by editeur_nom",
        {"editeur_nom", "editeur_adresse1", "editeur_adresse2", "editeur_codepostal", "editeur_ville", "editeur_notes",
         "editeur_annee_fondation", "editeur_fondateur", "editeur_pays"}};
    static const Definition categories{
        "Select categories.idc as 'categorie_numero_categorie', nomcate as "
        "'categorie_nom_categorie',souscategorie.idsc as 'categorie_reference', souscategorie.nomsouscat as "
        "'categorie_nom_sous_categorie' from categories inner join souscategorie on "
        "souscategorie.refmere=categories.idc ",
        " order by idc",
        {"categorie_numero_categorie", "categorie_nom_categorie", "categorie_reference",
         "categorie_nom_sous_categorie"}};
    // Overdue shares the exit of Categories only to complete the switch; both callers deal with it
    // before coming here.
    switch (set) {
    case DataSet::Books:
        return books;
    case DataSet::Authors:
        return authors;
    case DataSet::Publishers:
        return publishers;
    case DataSet::Categories:
    case DataSet::Overdue:
        break;
    }
    return categories;
}

} // namespace

const QStringList& columns(DataSet set)
{
    if (set == DataSet::Overdue) {
        // Converted once, on the first call, so that a reference can be returned.
        static const QStringList overdue = [] {
            QStringList names;
            for (const QByteArray& name : ReminderLetters::columns())
                names << QString::fromUtf8(name);
            return names;
        }();
        return overdue;
    }
    return definition(set).columns;
}

std::string statement(DataSet set, const QString& searchColumn)
{
    if (set == DataSet::Overdue)
        return {};
    const Definition& d = definition(set);
    // The column name is written into the statement only when it is one of the data set's own aliases.
    const QString column = d.columns.contains(searchColumn) ? searchColumn : d.columns.front();
    // Authors searched by auteur_prenom give "... from auteur where auteur_prenom like ? order by
    // auteur.nom". The search text itself stays out of the statement and is bound.
    return std::string(d.select) + "where " + sql::utf8(column) + " like ?" + d.ordering;
}

std::string pattern(const QString& searchText)
{
    // Searching "Hu" binds "Hu%"; an empty text binds "%", which matches any value except NULL.
    return sql::utf8(searchText) + "%";
}

} // namespace DataSets
