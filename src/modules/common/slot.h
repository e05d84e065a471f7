// The records of the screen slot that a module's entry point fills in.
#ifndef DPY_MODULE_SLOT_H
#define DPY_MODULE_SLOT_H

#include <string>

#include "dm_interface.h"

struct Slot {
    ScreenConfig *cfg = nullptr;
    SIFlags *flags = nullptr;
    SIFunctions *funcs = nullptr;

    // False for a slot without its records.
    bool take(SIScreen *s)
    {
        if (!s || !s->config || !s->flags || !s->funcs)
            return false;
        cfg = s->config;
        flags = static_cast<SIFlags *>(s->flags);
        funcs = static_cast<SIFunctions *>(s->funcs);
        return true;
    }

    // A failed initialisation: "module: why" as the vendor string, kept in
    // text (the module's, so that it outlives the call), and the version
    // the module reports, which decides how the mode test shows it.
    SIBool fail(std::string &text, const char *module, const std::string &why, int version) const
    {
        text = std::string(module) + ": " + why;
        cfg->vendor_string = const_cast<char *>(text.c_str());
        flags->module_version = static_cast<int16_t>(version);
        return SI_FAIL;
    }
};

#endif
