// The option catalogues of the inverter option-list editor, as data. One
// line per entry: codes; the default list; then per other-model variant
// "models: list". A list is a comma-separated run of row ranges "a-b", rows
// "n" and fixed texts "zh|en" (one text for both languages without "|"),
// followed by "=min..max"; "none" is the empty list 0..0. A model written
// "103@114" applies to model 103 with software version 114 only.
#include "params/core/InverterEditors.h"

#include <QHash>

#include <algorithm>

namespace params::inverter {

namespace {

// Serves every model except 200. ParseCatalogue splits on ";" and "," before it looks at quotes,
// so a fixed text can hold neither character. It also can't end in a closing parenthesis, because
// that followed by the quote would end the raw string. Each list needs as many entries as its
// range has values: "2-8 =0..6" is seven rows for seven values.
constexpr char16_t kQx71[] = uR"(
F106; 2-8 =0..6; 101,102,103,104: 557-563 =0..6; 105: 4 =2..2; 106: 790-799 =0..9
F600; 276-279 =0..3
F107; 883-885 =0..2; 101,102,106: 883-884 =0..1
F122 F123 F212 F213 F214 F220 F222 F236 F359 F458 F477 F515 F518 F624 F523 F615 F724 F726 F727 F737 F740 F743 F747 F751 F760 F866 F899 F911 FA18 FA71 FA78 FC36 FC48; 9-10 =0..1
FA23; 875-877 =0..2
FA07; 11-12 =0..1
F119; 13-14 =0..1; 107: 13-14, "2:0～目标频率|2:0~Target frequency" =0..2
F137; 15-19 =0..4; 101: 15-18 =0..3; 105,107: 15-17 =0..2
F139; 21-26 =1..6
F154; 27-29 =0..2; 105: 27-28 =0..1; 106: 1087-1091 =0..4
F156; 682-683 =0..1
F159; 30-31 =0..1
F160; 32-33 =0..1; 100,103,104: 32-54 =0..22
F200 F201; 55-59 =0..4; 106: 55-56 =0..1
F202; 878-882 =0..4; 101,102,105: 878-880 =0..2; 106: 1092-1096 =0..4
F203; 64-69, "6:保留|6:Reserve", 71-74 =0..10; 101,102: 64-66, "3:保留|3:Reserve", 68-74 =0..10; 105: 64-74 =0..10; 106: 800-806 =0..6; 107: 64-65, "2:保留|2:Reserve", "3:保留|3:Reserve", 68-69, "6:保留|6:Reserve", 71-74 =0..10
F204; 75-77, "3:保留|3:Reserve", 79-81 =0..6; 103,104: 75-80 =0..5; 105: 684-690 =0..6; 106: 75-81 =0..6; 107: 75-76, "2:保留|2:Reserve", "3:保留|3:Reserve", 79-80, "6:保留|6:Reserve" =0..6
F205; 82-83 =0..1
F207; 84-91 =0..7; 100,107: 84-91, "8:Y*(F111+X)/F111" =0..8; 101,104: 84-90 =0..6; 105: 691-697 =0..6
F208; 92-97 =0..5; 106: 807-809 =0..2
F209; 98-100 =0..2; 101,105: 98-99 =0..1
F219 F228; 101-102 =0..1
F233; 698-700 =0..2
F234; 701-703 =0..2
F235; 103-106 =0..3
F237; 107-108 =0..1
F238; 109-112 =0..3
F239; 113-116 =0..3
F247; 117-118 =0..1
F262; 119-120 =0..1
F264; 121-122 =0..1
F300 F301 F302 FF00 FF01; 123-168 =0..45; 101: 504-544 =0..40; 103: 564-609 =0..45; 104: 1023-1068 =0..45; 105: 704-727 =0..23; 107: 909-954 =0..45
F303; 169-170 =0..1
F306; 171-172 =0..1
F314 F315; none; 106: 811-812 =1..2
F316 F317 F318 F319 F320 F321 F322 F323 FF05 FF06 FF07 FF08; 173-234 =0..61; 103: 610-671 =0..61; 105: 728-763 =0..35; 106: 813-829 =0..16; 107: 955-1016 =0..61
F541 F542 F543 F544 F545 F546; none; 105: 728-763 =0..35
F324 F325; 235-236 =0..1
F327; 237-238 =0..1
F335 F336 F337; 239-240 =0..1
F135; 241-243 =0..2
F421; 245-246 =1..2
F422; 247-248 =0..1
F423; 249-251 =0..2
F427; 252-253 =0..1
F431 F432; 254-264 =0..10; 101,102: 489-497 =0..8; 104: 1071-1086 =0..15; 105: 764-770 =0..6; 107: 489-492, "4:保留|4:Reserve", 494-497 =0..8
F438 F439; 894-895 =0..1
F453; 254-262 =0..8
F460 F461; 265-266 =0..1; 106: 1097-1100 =0..3
F500; 267-269 =0..2; 105: 771-775 =0..4; 106: 830-833 =0..3
F501; 776-779 =0..3
F502; 434-435 =1..2
F503; 270-271 =0..1
F507; 780-781 =0..1
F508; 782-783 =0..1
F526; 784-786 =0..2
F560; 787-789 =0..2
F549 F550 F551 F552 F553 F554 F555 F556 F573 F574 F575 F576 F577 F578 F579; 272-273 =0..1
F580; 274-275 =0..1
F607; 280-285 =0..5; 107: 9-10 =0..1
F610 F630 F750 F755 F874 FC26 FC32; none; 106: 9-10 =0..1
F613; 286-288 =0..2
F614; 289-291 =0..2
F620; none; 106: 834-835 =0..1
F622; 498-499 =0..1
F631; 500-503 =0..3
F638; 292-294 =0..2
F640; 295-296 =0..1; 106: 836-837 =0..1
F643; 297-301 =0..4; 103,107: 297-300 =0..3
F644; 302-308 =0..6; 104,103@114: 302-304 =0..2
F645; 309-344 =0..35; 103,104: 309-335, "27:保留|27:Reserve", 337-342 =0..33
F647; 896-906 =0..10
F649; 348-350 =0..2
F657; 351-353 =0..2
F671; 354-364 =0..10; 103: 354-356, "3:保留|3:Reserve", 358-364 =0..10
F677; 365-367 =0..2
F700; 368-369 =0..1; 106: 838-841 =0..3
F702; 890-893 =0..3
F725; 374-375 =1..2; 105,106: 9-10 =0..1
F901; 392-394 =1..3; 106: 1110-1112 =1..3
F916; 413-414 =1..2
FA02; 434-440 =1..7; 101: 434-435 =1..2; 104: 434-436, "4:保留|4:Reserve", 438-440 =1..7; 107: 434, "2:保留|2:Reserve", "3:保留|3:Reserve", 437-438, "6:保留|6:Reserve", "7:保留|7:Reserve" =1..7
FA13; 355-356 =1..2
F856; none; 106: 1103-1104 =1..2
F735; none; 106: 842-843 =0..1
F741; 376-380 =0..4; 107: 376-379, "4:保留|4:Reserved" =0..4
F758; 376-380 =0..4
F749; none; 106: 844-846 =0..2
F753; 381-382 =0..1; 106: 1101-1102 =0..1
FE12; 381-382 =0..1; 106: 1101-1102 =0..1
F761; 383-384 =0..1
F800; 385-387 =0..2
F840; 388-389 =0..1
F852; none; 106: 907-908 =0..1
F854; 390-391 =0..1; 106: 272-273 =0..1
F869; none; 106: 390-391 =0..1
F879; none; 106: 847-848 =0..1
F880; none; 106: 1105-1109 =0..4
F903; 395-397 =0..2
F904; 398-404 =0..6
F907; none; 106: 853-859 =0..6
F912; 405-406 =0..1
F913; 407-408 =0..1; 104: 550-552 =0..2
F915; 409-411 =0..2
F917; 415-417 =0..2; 103,104: 553-556 =0..3
F926; 418-424 =0..6
F929; 886-889 =0..3
FA00; 425-427 =0..2; 107: 425 =0..0
FA01; 428-432 =0..4; 103: 672-676 =0..4; 107: 428-429, "2:保留|2:Reserve", "3:保留|3:Reserve", "4:保留|4:Reserve" =0..4
FA06 F506; 441-442 =0..1
FA24 F524; 443-444 =0..1
FA26; 445-448 =0..3
FA33 F512; 449-450 =0..1
FA34; 1017-1020 =0..3
FA36 FA37 F536 F537 F538 F539 F540; 451-452 =0..1
FA59; 453-455 =0..2
FA67; 456-457 =0..1
FA84; 1069-1070 =0..1
FA85; 1021-1022 =0..1
FB00; none; 106: 860-865 =0..5
FB30 FB60; none; 106: 866-867 =0..1
FC00; 458-460 =0..2; 106: 868-869 =0..1
FC06; 461, 467-471 =0..5; 101: 461, 545-548 =0..4; 103: 461, 677-681 =0..5; 106: 870-872 =0..2
FC14; 462, 467-471 =0..5; 101: 462, 545-548 =0..4; 103: 462, 677-681 =0..5
FC22; 463, 467-471 =0..5; 101: 463, 545-549 =0..5; 103: 463, 677-681 =0..5; 106: 9-10 =0..1
FC24; 464, 467-471 =0..5; 101: 464, 545-549 =0..5; 103: 464, 677-678 =0..2; 106: 9-10 =0..1
FC28; 465, 467-471 =0..5; 101: 465, 545-549 =0..5; 103: 465, 677-681 =0..5
FC33; 466-471 =0..5; 101: 466, 545-549 =0..5; 103: 466, 677-681 =0..5
FC08; none; 106: 873-874 =0..1
FC11; none; 106: 836-837 =0..1
FE19; 472-474 =0..2
F329; 475-476 =0..1
FA41; 477-480 =0..3
F678; 481-482 =0..1
F224; 483-484 =0..1
F861; 485-486 =0..1
F927; 487-488 =0..1
)";

// Serves model 200 only. Its row numbers index a text page of their own (see OptionTextKey), so
// the same number means a different text here than in kQx71. No line has a variant.
constexpr char16_t kVt17z[] = uR"(
F200 F201; 2-6 =0..4
F202; 7-9 =0..2
F203; 10-22 =0..12
F208; 23-28 =0..5
F209; 29-30 =0..1
F219; 31-32 =0..1
F300 F301; 33-62 =0..29
F316 F317 F318 F319 F320 F321; 63-109 =0..46
F324 F325; 110-111 =0..1
F423 F427; 112-113 =0..1
F431 F432; 114-125 =0..11
F638; 126-128 =0..2
F640; 129-130 =0..1
F702; 131-133 =0..2
F704; 134-135 =0..1
F727 F905 FB57; 136-137 =0..1
F901; 138-139 =1..2
F903; 140-142 =0..2
F904; 143-149 =0..6
F906; 150-155 =0..5
FA30; 156-158 =0..2
FA76; 159-160 =0..1
FA77; 161-162 =0..1
FA78; 163-164 =0..1
FB77; 165-166 =0..1
FB76 FB83 FC23 FC25 FC32; 167-168 =0..1
FC01; 169-170 =0..1
)";

// A list that replaces the default one for some models. When version is set, models holds exactly
// one model, because ParseCatalogue splits each "model@version" off into its own variant.
struct Variant {
  std::vector<int> models;
  int version = -1;  // -1: any version
  OptionList list;
};

// What one code offers. The order of variants matters, since OptionListFor takes the first one
// that matches.
struct Entry {
  OptionList def;
  std::vector<Variant> variants;
};

// Reads one list, so "15-17 =0..2" becomes min 0, max 2 and the rows 15, 16 and 17. Nothing is
// validated: the text has to follow the table format, and toInt turns an unreadable number into 0.
OptionList ParseList(QStringView text) {
  OptionList l;
  text = text.trimmed();
  if (text == u"none") return l;
  // Searching from the end lets a fixed text contain "=" itself, because the range is the last
  // part of the list.
  const qsizetype eq = text.lastIndexOf(u'=');
  const QStringView range = text.mid(eq + 1);
  const qsizetype dots = range.indexOf(u"..");
  l.min = range.left(dots).toInt();
  l.max = range.mid(dots + 2).toInt();
  for (QStringView item : text.left(eq).split(u',')) {
    item = item.trimmed();
    // The item is already trimmed, so its first and last characters are the two quotes and cutting
    // one from each side leaves the bare text.
    if (item.startsWith(u'"')) {
      const QStringView body = item.mid(1, item.size() - 2);
      // Without a "|" the whole body serves as both the Chinese and the English text.
      const qsizetype bar = body.indexOf(u'|');
      OptionItem it;
      it.zh = (bar < 0 ? body : body.left(bar)).toString();
      it.en = (bar < 0 ? body : body.mid(bar + 1)).toString();
      l.items.push_back(it);
    } else if (const qsizetype dash = item.indexOf(u'-'); dash > 0) {
      const int a = item.left(dash).toInt(), b = item.mid(dash + 1).toInt();
      // Both ends belong to the run: "883-885" adds three items. The order of the items is the
      // order of the values, counted up from min.
      for (int r = a; r <= b; ++r) l.items.push_back(OptionItem{r, {}, {}});
    } else {
      l.items.push_back(OptionItem{item.toInt(), {}, {}});
    }
  }
  return l;
}

using Catalogue = QHash<QString, Entry>;

// Builds the lookup from code to entry. Each line needs at least a code field and a default list,
// because fields[1] is read without a check.
Catalogue ParseCatalogue(const char16_t* source) {
  Catalogue cat;
  // The line and field views below point into this local string. Everything kept in the catalogue
  // is converted to numbers or to strings of its own, so the result outlives it.
  const QString text = QString::fromUtf16(source);
  // Skipping empty parts drops the line breaks next to the raw string's delimiters, which would
  // otherwise reach fields[1] with one field only.
  for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
    const auto fields = line.split(u';');
    Entry e;
    e.def = ParseList(fields[1]);
    for (qsizetype f = 2; f < fields.size(); ++f) {
      // The first colon ends the model list. Later ones belong to fixed texts such as "3:Reserve"
      // and stay in the list part.
      const qsizetype colon = fields[f].indexOf(u':');
      Variant v;
      // One variant field can yield several variants. "104,103@114: 302-304 =0..2" first pushes
      // one for model 103 with version 114, then one for model 104 with any version, both with the
      // same list.
      for (QStringView m : fields[f].left(colon).split(u',')) {
        m = m.trimmed();
        const qsizetype at = m.indexOf(u'@');
        if (at >= 0) {
          // A version-bound model gets a variant of its own.
          Variant bound;
          bound.models = {m.left(at).toInt()};
          bound.version = m.mid(at + 1).toInt();
          bound.list = ParseList(fields[f].mid(colon + 1));
          e.variants.push_back(bound);
        } else {
          v.models.push_back(m.toInt());
        }
      }
      v.list = ParseList(fields[f].mid(colon + 1));
      // A field that names only version-bound models leaves v without models, and pushing it would
      // add a variant that can't match.
      if (!v.models.empty()) e.variants.push_back(v);
    }
    // Codes that share a line each get their own copy of the entry. Insert replaces, so a code
    // written on two lines keeps the later one.
    for (QStringView code : fields[0].split(u' ', Qt::SkipEmptyParts)) cat.insert(code.toString(), e);
  }
  return cat;
}

// Both tables are parsed on the first call, whichever model is asked for, and then live until the
// program ends. That is why callers may hold the reference and the iterators into it.
const Catalogue& CatalogueOf(uint16_t model) {
  static const Catalogue qx71 = ParseCatalogue(kQx71);
  static const Catalogue vt17z = ParseCatalogue(kVt17z);
  return model == 200 ? vt17z : qx71;
}

}  // namespace

// Must make the same model choice as CatalogueOf, because the row numbers of a catalogue only fit
// its own text page.
QString OptionTextKey(uint16_t model) {
  return model == 200 ? QStringLiteral("IPARASET2_VT17Z") : QStringLiteral("IPARASET2_QX71");
}
// One more than the highest row each table uses, 170 and 1112. A table line with a higher row
// needs this count raised too.
int OptionTextRowCount(uint16_t model) { return model == 200 ? 171 : 1113; }

// Starts from the code's default list and lets the first matching variant replace it whole, range
// included. For F644, model 103 with version 114 gets rows 302-304 and 0..2, while the same model
// with version 113 keeps the default 302-308 and 0..6. A code the catalogue doesn't hold gives a
// default-constructed list.
OptionList OptionListFor(const QString& code, uint16_t model, uint16_t version, uint8_t language) {
  const Catalogue& cat = CatalogueOf(model);
  const auto it = cat.constFind(code);
  if (it == cat.cend()) return {};
  // This is a copy, so the text replacement further down leaves the shared static catalogue as it
  // was.
  OptionList list = it->def;
  for (const Variant& v : it->variants) {
    const bool modelMatch = std::find(v.models.begin(), v.models.end(), int{model}) != v.models.end();
    // A negative version accepts any software version; otherwise the version must be equal, not
    // merely as high.
    if (modelMatch && (v.version < 0 || v.version == version)) {
      list = v.list;
      // The first match wins, so where two variants could fit the same model, the one further left
      // in the table line decides.
      break;
    }
  }
  // Only the items change here; min and max stay 0..2 from the default list, so there have to be
  // exactly three texts. Other languages keep the rows of the text page.
  if (code == u"F657" && language == 1 && (model == 103 || model == 104)) {
    // Fixed English texts on these two models.
    const bool m103 = model == 103;
    const QString texts[3] = {QStringLiteral("0:Invalid"),
                              m103 ? QStringLiteral("1:Valid") : QStringLiteral("1:Reduce frequency to remain running"),
                              m103 ? QStringLiteral("2:Decelerate to stop")
                                   : QStringLiteral("2:Reduce frequency quickly to stop the inverter")};
    list.items.clear();
    // Row -1 makes OptionTexts use the item's own texts instead of the text page. Both language
    // fields get the same string.
    for (const QString& t : texts) list.items.push_back(OptionItem{-1, t, t});
  }
  return list;
}

// QHash returns its keys in no fixed order, so sorting is what makes the result the same from run
// to run.
QStringList OptionCatalogueCodes(uint16_t model) {
  QStringList codes = CatalogueOf(model).keys();
  codes.sort();
  return codes;
}

// The default list comes first, then each variant in table order, whichever models they are for;
// model only picks the catalogue. Equal lists aren't merged: F644 gives three, two of them the
// same, since its version-bound model has a variant of its own. An unknown code gives an empty
// vector.
std::vector<OptionList> OptionVariants(const QString& code, uint16_t model) {
  std::vector<OptionList> out;
  const Catalogue& cat = CatalogueOf(model);
  const auto it = cat.constFind(code);
  if (it == cat.cend()) return out;
  out.push_back(it->def);
  for (const Variant& v : it->variants) out.push_back(v.list);
  return out;
}

}  // namespace params::inverter
