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

// The list the program loads for a project of `productLine` (the getter
// rule of langtext::LanguageListGetter: the inverter list for line 1, the
// servo list for every other line), as above; a language other than 0 and
// 1 loads an empty list, as the program does.
void LoadProjectLanguageRows(uint8_t productLine, uint8_t language, std::initializer_list<const char*> files = {});

}  // namespace testsupport
