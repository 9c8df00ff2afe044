// The model defaults of the working devmode's area 3, which every context open writes into its
// first devmode. Most of its rows take a number the model image fixes, written the same way for
// every context of the model; they are kept once per model image as runs of bytes, each with the
// bits it writes and the rows it marks changed. The rows whose default depends on the context
// (texts from its language library, value lists that follow its orientation, the free-size width
// and length whose default follows its settings) are written item by item between the runs, in
// table order, so each reads the settings writing every row in turn would have let it read.
#pragma once

namespace zema {

struct DriverContext;

// Writes the model default of every area-3 row as writing each row in table order through
// ItemDescSetUiValueOrString does: the same bytes, change states, list of changed rows, change
// flags and loaded text. Answers how many rows the image's block gave; every other row was
// written item by item (all of them where no block holds for the context).
int DevmodeWriteArea3Defaults(DriverContext* context);

}  // namespace zema
