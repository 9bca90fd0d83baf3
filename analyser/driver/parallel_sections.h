// The sorts and the report sections on two threads: the message sort, Part I
// and the mail detail on one, the file-record sort and Part II on the
// other.  The files and the console come out byte for byte as from the
// phases one after the other, failures included.
#pragma once

namespace tlvx {

/// True when the sorts and sections may run on two threads: more than one
/// thread and the built-in sorts.
bool SectionsInParallel();
/// The sorts and every section up to the closing lines, in parallel where
/// SectionsInParallel allows; RunSorts and WriteReportSections otherwise.
void SortAndWriteSections();

}  // namespace tlvx
