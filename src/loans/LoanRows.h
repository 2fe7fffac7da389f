#pragma once

#include "loans/LoanListModel.h"

#include <vector>

// Loans as the loan list reads them, in its order. plain tells that every value has the kind this program
// stores (integer dates, names and titles that are text or NULL, without NUL characters): the in-memory filters
// compare those exactly as SQLite does.
struct LoanRows {
    std::vector<LoanRow> rows;
    bool plain = true;
};
