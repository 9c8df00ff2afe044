// The template context: the read-only context image, built from the generated tables, that
// every driver context is copied from.
#include <cstdint>

#include "context/driver_context.h"
#include "context/model_record.h"
#include "tables/template_tables.h"

namespace zema {
namespace {

// The template's working devmode and work record stay zero for the life of the process.
constinit std::uint8_t template_devmode[10644] = {};
constinit UiWork template_work = {};

constinit const DriverContext template_context = {
    nullptr,
    nullptr,
    0,
    &tables::template_items,
    &tables::template_pages,
    &tables::symbols,
    &tables::options1,
    &tables::options2,
    &tables::messages,
    &tables::builtin_record,
    template_devmode,
    nullptr,
    &template_work,
    nullptr,
    nullptr,
};

}  // namespace

const DriverContext* ModelGetTemplate() { return &template_context; }

}  // namespace zema
