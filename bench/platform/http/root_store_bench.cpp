// What reading the built-in roots costs: paid by every HTTPS connection when the roots are handed
// to curl as PEM text (a fresh handle per request), and once per process with the shared store.
#include <benchmark/benchmark.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "platform/http/builtin_roots.h"

namespace {

void ReadBuiltinRootsIntoStore(benchmark::State& state) {
  const std::string_view pem = quorvane::builtin_root_certificates_pem();
  for (auto _ : state) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
    X509_STORE* store = X509_STORE_new();
    for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
      X509_INFO* info = sk_X509_INFO_value(infos, i);
      if (info->x509) X509_STORE_add_cert(store, info->x509);
    }
    state.counters["certificates"] = sk_X509_INFO_num(infos);
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
    BIO_free(bio);
    X509_STORE_free(store);
  }
}

BENCHMARK(ReadBuiltinRootsIntoStore)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
