# The content's file list for a phone package: AssetMirror copies the package's assets into the
# app's own storage by this list (docs/android.md). Written at every configure to
# <build>/android-assets/content-files.txt; its first line is a stamp over every file's path and
# bytes, so a phone copies the content again exactly when it changed.
file(GLOB_RECURSE content_files RELATIVE ${PROJECT_SOURCE_DIR}/content ${PROJECT_SOURCE_DIR}/content/*)
list(SORT content_files)
set(content_listing "")
set(content_hashes "")
foreach(file IN LISTS content_files)
  file(SHA1 ${PROJECT_SOURCE_DIR}/content/${file} hash)
  string(APPEND content_hashes "${file} ${hash}\n")
  string(APPEND content_listing "${file}\n")
endforeach()
string(SHA1 content_stamp "${content_hashes}")
file(WRITE ${CMAKE_BINARY_DIR}/android-assets/content-files.txt "${content_stamp}\n${content_listing}")
