#pragma once
// The application's language list as the database gives it, for tests that
// need a page key's rows without the database: the rows of one list ('I'
// inverter, 'S' servo) in one language (0 Chinese, else English), read from
// the language table's sources (data/src/lcinfo/*.tsv, or the files named),
// ordered by key and row.

#include <cstdint>
#include <initializer_list>

namespace testsupport {

void LoadLanguageRows(char list, uint8_t language, std::initializer_list<const char*> files = {});

}  // namespace testsupport
