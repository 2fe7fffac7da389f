#pragma once

// How the filled copies of a template follow each other: as a list, or each on a new page as a card.
enum class DocumentKind { List, Card };
