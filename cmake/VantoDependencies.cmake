# All third-party libraries come from Debian packages (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(Boost 1.74 CONFIG REQUIRED COMPONENTS
  program_options filesystem system log log_setup thread regex date_time chrono)
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(cereal REQUIRED)
find_package(XercesC REQUIRED)
find_package(pugixml REQUIRED)
find_package(SQLite3 REQUIRED)
pkg_check_modules(MUPARSER REQUIRED IMPORTED_TARGET muparser)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)

# SuiteSparse: UMFPACK and CHOLMOD behind the platform sparse direct solver layer. The kernel opens
# the two (and with them the BLAS) only when it first uses them, after it has settled its thread
# counts: the BLAS sizes its thread pool when it is loaded (platform/SuiteSparseLibrary.h). Only the
# configuration library, which pulls in no BLAS, is linked; vanto_suitesparse_linked links all of
# them for the benchmarks that call CHOLMOD directly.
find_path(SUITESPARSE_INCLUDE_DIR umfpack.h PATH_SUFFIXES suitesparse REQUIRED)
foreach(lib umfpack cholmod amd colamd camd ccolamd suitesparseconfig)
  find_library(SUITESPARSE_${lib}_LIBRARY ${lib} REQUIRED)
  list(APPEND SUITESPARSE_LIBRARIES ${SUITESPARSE_${lib}_LIBRARY})
endforeach()
# The names the loader knows them by (libcholmod.so.3), from the files the development links name.
foreach(lib umfpack cholmod)
  get_filename_component(real "${SUITESPARSE_${lib}_LIBRARY}" REALPATH)
  get_filename_component(real "${real}" NAME)
  string(REGEX MATCH "^lib${lib}\\.so\\.[0-9]+" SUITESPARSE_${lib}_SONAME "${real}")
  if(NOT SUITESPARSE_${lib}_SONAME)
    message(FATAL_ERROR "cannot tell the shared object name of ${SUITESPARSE_${lib}_LIBRARY}")
  endif()
endforeach()
add_library(vanto_suitesparse INTERFACE)
target_include_directories(vanto_suitesparse SYSTEM INTERFACE ${SUITESPARSE_INCLUDE_DIR})
target_link_libraries(vanto_suitesparse INTERFACE ${SUITESPARSE_suitesparseconfig_LIBRARY} ${CMAKE_DL_LIBS})
add_library(vanto_suitesparse_linked INTERFACE)
target_link_libraries(vanto_suitesparse_linked INTERFACE vanto_suitesparse ${SUITESPARSE_LIBRARIES})

# dime: DXF reading and writing.
find_path(DIME_INCLUDE_DIR dime/Model.h REQUIRED)
find_library(DIME_LIBRARY dime REQUIRED)
add_library(vanto_dime INTERFACE)
target_include_directories(vanto_dime SYSTEM INTERFACE ${DIME_INCLUDE_DIR})
target_link_libraries(vanto_dime INTERFACE ${DIME_LIBRARY})

# nglib: the Netgen mesher; its libraries live in a private directory.
find_path(NGLIB_INCLUDE_DIR nglib.h PATH_SUFFIXES netgen REQUIRED)
find_library(NGLIB_LIBRARY nglib PATHS /usr/lib/x86_64-linux-gnu/netgen REQUIRED)
get_filename_component(NGLIB_LIBRARY_DIR "${NGLIB_LIBRARY}" DIRECTORY)
add_library(vanto_nglib INTERFACE)
target_include_directories(vanto_nglib SYSTEM INTERFACE ${NGLIB_INCLUDE_DIR})
target_link_libraries(vanto_nglib INTERFACE ${NGLIB_LIBRARY} "-Wl,-rpath,${NGLIB_LIBRARY_DIR}")

# xsdcxx: generated XML bindings; the XSD runtime is header-only.
find_program(XSDCXX_EXECUTABLE NAMES xsdcxx REQUIRED)

if(VANTO_BUILD_TESTS)
  find_package(GTest REQUIRED)
  find_program(Python3_EXECUTABLE NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT Python3_EXECUTABLE)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
  endif()
endif()
