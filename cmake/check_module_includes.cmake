# Run as a script (cmake -P) with SOURCE_DIR, STAMP and FILES (paths
# separated by "|", which a command line keeps whole):
# fails when a module source reaches into the host with a relative include
# ("../../host/runtime/..."), which its include path alone would not stop.
string(REPLACE "|" ";" files "${FILES}")
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
  get_filename_component(folder ${file} DIRECTORY)
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
    get_filename_component(target ${included} ABSOLUTE BASE_DIR ${folder})
    string(FIND "${target}" "${SOURCE_DIR}/host/" at)
    if(at EQUAL 0)
      message(FATAL_ERROR "${file}: #include \"${included}\" reaches into the host; a module includes the platform's headers only (host/include, as \"maxscript/...\", \"max/...\", \"bmm/...\").")
    endif()
  endforeach()
endforeach()
file(TOUCH ${STAMP})
