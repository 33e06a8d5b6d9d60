# Writes OUTPUT: a C++ source holding every certificate of CERT_DIR/*.crt as one PEM text.
file(GLOB certs ${CERT_DIR}/*.crt)
list(SORT certs)
list(LENGTH certs count)
if(count EQUAL 0)
  message(FATAL_ERROR "No root certificates in ${CERT_DIR}: install the ca-certificates package")
endif()
set(body "")
foreach(cert ${certs})
  file(READ ${cert} pem)
  string(APPEND body "${pem}")
  if(NOT pem MATCHES "\n$")
    string(APPEND body "\n")
  endif()
endforeach()
if(body MATCHES "\\)pem\"")
  message(FATAL_ERROR "Unexpected text in ${CERT_DIR}")
endif()
file(WRITE ${OUTPUT}.tmp
  "// Generated from ${CERT_DIR} (${count} certificates). Do not edit.\n"
  "#include \"platform/http/builtin_roots.h\"\n\n"
  "namespace quorvane {\n\n"
  "std::string_view builtin_root_certificates_pem() {\n"
  "  static constexpr char pem[] = R\"pem(${body})pem\";\n"
  "  return {pem, sizeof(pem) - 1};\n"
  "}\n\n"
  "}  // namespace quorvane\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
