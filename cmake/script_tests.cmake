# Script tests: add_script_test(NAME FILE.ms) registers a CTest entry that
# runs the script with the stand-in host and the freshly built module. It
# fails when an error escapes the script or an assertion fails; the host
# prints each failing assertion with its file, line, expected and actual
# value. The script runs in its own folder, so it finds its fixtures there.
function(add_script_test name file)
  get_filename_component(path ${file} ABSOLUTE)
  get_filename_component(folder ${path} DIRECTORY)
  get_filename_component(base ${path} NAME)
  add_test(NAME ${name} COMMAND mxshost ${base} WORKING_DIRECTORY ${folder})
  set_tests_properties(${name} PROPERTIES LABELS script TIMEOUT 120)
endfunction()
