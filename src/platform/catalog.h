/*
 * Message catalog lookup behind ggt.
 *
 * msgid is "<catalog>:<number>", e.g. "dpytune:12".  The text comes from
 * the catalog <catalog>.cat of the user's LC_MESSAGES locale (message set
 * 1, the message <number>), a catalog built with gencat and opened with
 * catopen/catgets; when there is no catalog, or it has no such message,
 * the result is dflt_str itself.
 *
 * Catalogs are looked up
 *   1. through NLSPATH when it is set (catopen's own rules, name
 *      "<catalog>"),
 *   2. in <dir>/<locale>/<catalog>.cat, <dir>/<language_territory>/...,
 *      <dir>/<language>/..., where <dir> is the catalog folder installed
 *      with the program (share/dpytune/catalogs beside its bin/; in the
 *      build tree, build/share/dpytune/catalogs; see installed.h).
 * The locale "C" or "POSIX" never opens a catalog.  The locale is read at
 * the first lookup (call setlocale first, e.g. XtSetLanguageProc).
 *
 * Catalogs are UTF-8; in a locale whose character set (LC_CTYPE) is
 * another, a text comes converted into it (unconvertible characters
 * transliterated, else the default is returned).
 *
 * Results stay valid and unchanged for the whole run (catalogs are never
 * closed, conversions are kept); do not modify them.
 */
#ifndef DPY_CATALOG_H
#define DPY_CATALOG_H

#ifdef __cplusplus
extern "C" {
#endif

char *dpy_gettxt(const char *msgid, const char *dflt_str);

#ifdef __cplusplus
}
#endif

#endif
