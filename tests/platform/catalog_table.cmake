# Writes OUT: a table of every CATMSG text of the message headers named in
# HEADERS (|-separated), by macro name, for the catalog checks.
set(body "")
string(REPLACE "|" ";" HEADERS "${HEADERS}")
foreach(h IN LISTS HEADERS)
  # Only the names are taken: a text may hold a ";", CMake's list separator.
  file(READ ${h} text)
  string(REGEX MATCHALL "#define[ \t]+TXT_[A-Z0-9_]+[ \t]+CATMSG" defs "${text}")
  foreach(l IN LISTS defs)
    string(REGEX REPLACE "^#define[ \t]+(TXT_[A-Z0-9_]+).*" "\\1" name "${l}")
    get_filename_component(base ${h} NAME)
    string(APPEND body "    {\"${base}\", \"${name}\", ${name}},\n")
  endforeach()
endforeach()
# Each header the table names is included.
set(includes "")
foreach(h IN LISTS HEADERS)
  get_filename_component(base ${h} NAME)
  string(APPEND includes "#include \"${base}\"\n")
endforeach()
file(WRITE ${OUT}.new "// Generated from the message headers.\n#include \"catalog_table.h\"\n"
  "${includes}\n"
  "const std::vector<CatalogText> &catalog_texts()\n{\n"
  "    static const std::vector<CatalogText> t = {\n${body}    };\n    return t;\n}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.new ${OUT})
file(REMOVE ${OUT}.new)
