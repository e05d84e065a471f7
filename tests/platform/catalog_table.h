// Every catalog text of the message headers (generated: catalog_table.cmake).
#ifndef DPY_TESTS_CATALOG_TABLE_H
#define DPY_TESTS_CATALOG_TABLE_H

#include <vector>

struct CatalogText {
    const char *header;
    const char *name;
    const char *id;   // "id\0default", as CATMSG writes it
};

const std::vector<CatalogText> &catalog_texts();

#endif
