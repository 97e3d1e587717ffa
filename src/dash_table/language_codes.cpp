/*
 * Translates a three-letter language code into its two-letter form by a linear search through a
 * constant table. The lookup compares only as many characters as the key has, so a region or other
 * suffix after the code is ignored. It keeps no state and allocates nothing: the answer points at
 * constant text in the table, or is null when no row fits.
 */
#include "dash_table/language_codes.h"

#include <cstring>

#include "runtime/log.h"

namespace zavdash {

// Every three-letter code with a two-letter one, bibliographic and terminology forms both, the
// withdrawn mol, scc and scr among them; bos is left out. The last row, ndl, is no three-letter
// code of the list but has always been answered.
const LanguageCodeRow kLanguageCodes[] = {
    {"aar", "aa"}, {"abk", "ab"}, {"afr", "af"}, {"aka", "ak"}, {"alb", "sq"}, {"amh", "am"},
    {"ara", "ar"}, {"arg", "an"}, {"arm", "hy"}, {"asm", "as"}, {"ava", "av"}, {"ave", "ae"},
    {"aym", "ay"}, {"aze", "az"}, {"bak", "ba"}, {"bam", "bm"}, {"baq", "eu"}, {"bel", "be"},
    {"ben", "bn"}, {"bih", "bh"}, {"bis", "bi"}, {"bod", "bo"}, {"bre", "br"}, {"bul", "bg"},
    {"bur", "my"}, {"cat", "ca"}, {"ces", "cs"}, {"cha", "ch"}, {"che", "ce"}, {"chi", "zh"},
    {"chu", "cu"}, {"chv", "cv"}, {"cor", "kw"}, {"cos", "co"}, {"cre", "cr"}, {"cym", "cy"},
    {"cze", "cs"}, {"dan", "da"}, {"deu", "de"}, {"div", "dv"}, {"dut", "nl"}, {"dzo", "dz"},
    {"ell", "el"}, {"eng", "en"}, {"epo", "eo"}, {"est", "et"}, {"eus", "eu"}, {"ewe", "ee"},
    {"fao", "fo"}, {"fas", "fa"}, {"fij", "fj"}, {"fin", "fi"}, {"fre", "fr"}, {"fra", "fr"},
    {"fry", "fy"}, {"ful", "ff"}, {"geo", "ka"}, {"ger", "de"}, {"gla", "gd"}, {"gle", "ga"},
    {"glg", "gl"}, {"glv", "gv"}, {"gre", "el"}, {"grn", "gn"}, {"guj", "gu"}, {"hat", "ht"},
    {"hau", "ha"}, {"heb", "he"}, {"her", "hz"}, {"hin", "hi"}, {"hmo", "ho"}, {"hrv", "hr"},
    {"hun", "hu"}, {"hye", "hy"}, {"ibo", "ig"}, {"ice", "is"}, {"ido", "io"}, {"iii", "ii"},
    {"iku", "iu"}, {"ile", "ie"}, {"ina", "ia"}, {"ind", "id"}, {"ipk", "ik"}, {"isl", "is"},
    {"ita", "it"}, {"jav", "jv"}, {"jpn", "ja"}, {"kal", "kl"}, {"kan", "kn"}, {"kas", "ks"},
    {"kat", "ka"}, {"kau", "kr"}, {"kaz", "kk"}, {"khm", "km"}, {"kik", "ki"}, {"kin", "rw"},
    {"kir", "ky"}, {"kom", "kv"}, {"kon", "kg"}, {"kor", "ko"}, {"kua", "kj"}, {"kur", "ku"},
    {"lao", "lo"}, {"lat", "la"}, {"lav", "lv"}, {"lim", "li"}, {"lin", "ln"}, {"lit", "lt"},
    {"ltz", "lb"}, {"lub", "lu"}, {"lug", "lg"}, {"mac", "mk"}, {"mah", "mh"}, {"mal", "ml"},
    {"mao", "mi"}, {"mar", "mr"}, {"may", "ms"}, {"mkd", "mk"}, {"mlg", "mg"}, {"mlt", "mt"},
    {"mol", "mo"}, {"mon", "mn"}, {"mri", "mi"}, {"msa", "ms"}, {"mya", "my"}, {"nau", "na"},
    {"nav", "nv"}, {"nbl", "nr"}, {"nde", "nd"}, {"ndo", "ng"}, {"nep", "ne"}, {"nld", "nl"},
    {"nno", "nn"}, {"nob", "nb"}, {"nor", "no"}, {"nya", "ny"}, {"oci", "oc"}, {"oji", "oj"},
    {"ori", "or"}, {"orm", "om"}, {"oss", "os"}, {"pan", "pa"}, {"per", "fa"}, {"pli", "pi"},
    {"pol", "pl"}, {"por", "pt"}, {"pus", "ps"}, {"que", "qu"}, {"roh", "rm"}, {"ron", "ro"},
    {"rum", "ro"}, {"rus", "ru"}, {"run", "rn"}, {"sag", "sg"}, {"san", "sa"}, {"scc", "sr"},
    {"scr", "hr"}, {"sin", "si"}, {"slk", "sk"}, {"slo", "sk"}, {"slv", "sl"}, {"sme", "se"},
    {"smo", "sm"}, {"sna", "sn"}, {"snd", "sd"}, {"som", "so"}, {"sot", "st"}, {"spa", "es"},
    {"sqi", "sq"}, {"srd", "sc"}, {"srp", "sr"}, {"ssw", "ss"}, {"sun", "su"}, {"swa", "sw"},
    {"swe", "sv"}, {"tah", "ty"}, {"tam", "ta"}, {"tat", "tt"}, {"tel", "te"}, {"tgk", "tg"},
    {"tgl", "tl"}, {"tha", "th"}, {"tib", "bo"}, {"tir", "ti"}, {"ton", "to"}, {"tsn", "tn"},
    {"tso", "ts"}, {"tuk", "tk"}, {"tur", "tr"}, {"twi", "tw"}, {"uig", "ug"}, {"ukr", "uk"},
    {"urd", "ur"}, {"uzb", "uz"}, {"ven", "ve"}, {"vie", "vi"}, {"vol", "vo"}, {"wel", "cy"},
    {"wln", "wa"}, {"wol", "wo"}, {"xho", "xh"}, {"yid", "yi"}, {"yor", "yo"}, {"zha", "za"},
    {"zho", "zh"}, {"zul", "zu"}, {"ndl", "nd"},
};

// The header declares the array without a size, so other sources cannot apply sizeof to it and
// need this count to walk the rows.
const size_t kLanguageCodeCount = sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]);
// Adding or removing a row breaks the build until this number is changed too, which catches a row
// lost by accident.
static_assert(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]) == 207, "rows of the map");

}  // namespace zavdash

// All keys have the same length, so two rows could fit one text only if a key were repeated; the
// order of the rows matters only then.
extern "C" const char* IZavDashPb_Table_MapPreLanguage(const char* language) {
  // Checked first because strncmp must not be given a null pointer.
  if (language == nullptr) return nullptr;
  for (size_t row = 0; row < zavdash::kLanguageCodeCount; row++) {
    const zavdash::LanguageCodeRow& entry = zavdash::kLanguageCodes[row];
    // The comparison ends at the terminator of a short text, so "en" fails against "eng" without
    // reading further. Nothing checks what follows the key: "ger-DE" stops at row 57 and gives
    // "de", and "english" gives "en".
    if (std::strncmp(language, entry.key, std::strlen(entry.key)) == 0) {
      DASH_LOG_MAIN("Find index is: %d,prefer lang is: %s.\n", static_cast<int>(row), entry.code);
      // The text lives as long as the program; the caller must not free or change it.
      return entry.code;
    }
  }
  // Text that is already a two-letter code ends here as well, so null means that there is no
  // mapping, not that the language is unknown.
  DASH_LOG_INFO("Do not find any language mapped !\n");
  return nullptr;
}
