/*
 * Settles the system name: one given in the options wins, even an empty one, before the field is
 * read.
 */
#include "analyser/export/run_texts.h"

#include "analyser/run/run_records.h"
#include "analyser/sysname/system_name_field.h"

namespace tlvx {

bool SystemNameOfRun(std::string& name) {
  if (run.options.systemNameGiven) {
    name = run.options.systemName;
    return true;
  }
  return SystemNameFromField(SystemNameField(), name);
}

}  // namespace tlvx
