# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): fortified libc calls, strong stack protector, format
# checks, control-flow protection, position-independent executables, and a
# read-only relocation table bound at start. On for every optimised build
# without sanitizers, so that the tests run what the package ships;
# _FORTIFY_SOURCE needs the optimiser, and the sanitizers do their own checks.
# Not for the web page: WebAssembly has no stack guard and no ELF to harden.
option(MOSAK_HARDENING "Build with Debian's hardening flags (optimised builds)" ON)

string(TOUPPER "${CMAKE_BUILD_TYPE}" mosak_build_type)
if(MOSAK_HARDENING AND NOT MOSAK_SANITIZE AND NOT MOSAK_FUZZ AND NOT MOSAK_WEB
   AND mosak_build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$")
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -Wdate-time
                      -fstack-protector-strong -Wformat -Werror=format-security)
  # Not on every architecture (x86 only).
  check_cxx_compiler_flag(-fcf-protection mosak_has_cf_protection)
  if(mosak_has_cf_protection)
    add_compile_options(-fcf-protection)
  endif()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  check_pie_supported()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
