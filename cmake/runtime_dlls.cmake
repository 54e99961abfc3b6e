# The shared mingw runtime ships beside the binaries: C++ exceptions cross
# from the module into the host only with one shared libgcc/libstdc++.
# Which DLLs those are depends on the compiler (libgcc's is named after its
# unwinder, dw2 for i686 and seh for x86-64), so each is read from the
# import library the linker uses, and then found where that compiler keeps it.
#   copy_runtime_dlls(DESTINATION)
function(copy_runtime_dlls destination)
  get_filename_component(binutils_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
  find_program(DLLTOOL ${TOOLCHAIN_PREFIX}-dlltool HINTS ${binutils_dir} REQUIRED)
  set(dlls)
  foreach(import_library libgcc_s.a libstdc++.dll.a libwinpthread.dll.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${import_library}
                    OUTPUT_VARIABLE import_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${DLLTOOL} --identify ${import_path}
                    OUTPUT_VARIABLE dll_name OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed OR NOT dll_name)
      message(FATAL_ERROR "No DLL named by ${import_library} of ${CMAKE_CXX_COMPILER}")
    endif()
    # The compiler knows its own DLLs; the others sit in the target's lib folder.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll_name}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}")
      unset(dll_path)
      find_file(dll_path ${dll_name} PATHS /usr/${TOOLCHAIN_PREFIX}/lib /usr/${TOOLCHAIN_PREFIX}/bin
                NO_DEFAULT_PATH NO_CACHE REQUIRED)
    endif()
    list(APPEND dlls ${dll_path})
  endforeach()
  message(STATUS "Runtime DLLs: ${dlls}")
  file(COPY ${dlls} DESTINATION ${destination})
endfunction()
