#pragma once

#include <string_view>

// Lookup indexes that the program adds to a catalogue base. They never change tables or rows, and are
// built only when missing. Each statement reads "CREATE INDEX IF NOT EXISTS <name> ON <table>(...)".
namespace SpeedIndexes {

inline constexpr std::string_view statements[] = {
    "CREATE INDEX IF NOT EXISTS ovidal_livres_titre ON livres(titre COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_auteur ON livres(auteur)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_coauteur ON livres(coauteur)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_categorie ON livres(categorie)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_souscategorie ON livres(souscategorie, classement)",
    "CREATE INDEX IF NOT EXISTS ovidal_auteur_nom ON auteur(nom COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS ovidal_editeur_nom ON editeur(nomediteur COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS ovidal_souscategorie_refmere ON souscategorie(refmere, refdanscat)",
    "CREATE INDEX IF NOT EXISTS ovidal_pret_livre ON pret(pretidlivre)",

    // Covering indexes in the order of the list statements (BINARY, rows of the same name by id): the lists
    // are read without sorting and without touching the tables.
    "CREATE INDEX IF NOT EXISTS ovidal_livres_titre_liste ON livres(titre)",
    "CREATE INDEX IF NOT EXISTS ovidal_auteur_nom_liste ON auteur(nom, id, prenom)",
    "CREATE INDEX IF NOT EXISTS ovidal_editeur_nom_liste ON editeur(nomediteur)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_categorie_liste ON livres(categorie, titre, id, auteur, coauteur, edition)",
    "CREATE INDEX IF NOT EXISTS ovidal_livres_souscategorie_liste "
    "ON livres(souscategorie, titre, id, auteur, coauteur, edition)",
    // A publisher's books in title order, and the people who wrote them, as the publisher's view reads them.
    "CREATE INDEX IF NOT EXISTS ovidal_livres_edition_liste ON livres(edition, titre, id, auteur, coauteur)",
    // The author name search reads the first name from its index.
    "CREATE INDEX IF NOT EXISTS ovidal_auteur_nom_recherche ON auteur(nom COLLATE NOCASE, prenom)",
    // Every column the statistics count, so that their one pass over the books never reads a book's row (whose
    // summary and cover lie before these columns).
    "CREATE INDEX IF NOT EXISTS ovidal_livres_statistiques "
    "ON livres(langue, categorie, souscategorie, rangement, sortie, auteur, coauteur, edition)",
};

namespace detail {
inline constexpr std::string_view prefix = "CREATE INDEX IF NOT EXISTS ";
inline constexpr std::string_view on = " ON ";
} // namespace detail

// The index a statement makes.
constexpr std::string_view indexName(std::string_view statement)
{
    statement.remove_prefix(detail::prefix.size());
    return statement.substr(0, statement.find(detail::on));
}

// The table a statement indexes.
constexpr std::string_view tableName(std::string_view statement)
{
    statement.remove_prefix(statement.find(detail::on) + detail::on.size());
    return statement.substr(0, statement.find('('));
}

constexpr bool wellFormed()
{
    for (std::string_view statement : statements) {
        if (!statement.starts_with(detail::prefix) || statement.find(detail::on) == std::string_view::npos ||
            !statement.ends_with(')') || indexName(statement).empty() || tableName(statement).empty())
            return false;
    }
    return true;
}
static_assert(wellFormed(), "every statement reads CREATE INDEX IF NOT EXISTS <name> ON <table>(...)");
static_assert(indexName(statements[0]) == "ovidal_livres_titre" && tableName(statements[0]) == "livres");

} // namespace SpeedIndexes
