# emblem serve in a container: built in a Debian stage, run on an empty
# base that holds only the program and its twin, the shared libraries they
# load, the fonts and configuration PNG texts need and the named icon set,
# as an unprivileged user.
#
#   podman build -t emblem-serve -f Containerfile .
#   podman run --rm --read-only -p 8080:8080 emblem-serve
#   curl http://127.0.0.1:8080/badge/build/passing/green
#
# Without a registry, make the build stage's base locally and name it (what
# scripts/test_container.sh does; the packages below are then already in):
#   mmdebstrap --variant=apt --include=PACKAGES bookworm - | podman import - localhost/build-base
#   podman build --build-arg BUILD_BASE=localhost/build-base -t emblem-serve -f Containerfile .
#
# Icons by name: mount a folder and name it, e.g.
#   podman run -v ./icons:/icons:ro ... emblem-serve --icons /icons
ARG BUILD_BASE=debian:bookworm-slim
FROM ${BUILD_BASE} AS build
# What the build needs: the compiler and tools, Boost.Asio and OpenSSL for
# the service (with the CA certificates its fetches check), CLI11 and
# nlohmann-json for emblem's options and batches, librsvg and libdeflate
# for PNG, DejaVu Sans for PNG texts, Python to index the named icon set. Only
# what the base lacks is fetched.
ARG BUILD_PACKAGES="cmake ninja-build g++ pkgconf python3 libboost-dev libssl-dev ca-certificates libcli11-dev nlohmann-json3-dev librsvg2-dev libdeflate-dev fonts-dejavu-core"
RUN missing=""; \
    for p in $BUILD_PACKAGES; do \
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"; \
    done; \
    if [ -n "$missing" ]; then \
      apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing \
      && rm -rf /var/lib/apt/lists/*; \
    fi
WORKDIR /src
COPY . .
# Only the program, its dynamically linked twin where the program is
# linked statically (it serves and draws PNG), and the named icon set (made
# from icons/simple-icons where ./setup.sh fetched it): no tests, no
# benchmarks. What the twin loads is collected below.
RUN cmake -S . -B /build -G Ninja -DCMAKE_BUILD_TYPE=Release -DEMBLEMWRIGHT_BUILD_TESTS=OFF \
 && twin=$(ninja -C /build -t query emblem_dynamic >/dev/null 2>&1 && echo emblem_dynamic || true) \
 && cmake --build /build --target emblem $twin emblemwright_icons \
 && strip /build/emblem/emblem* \
 && /build/emblem/emblem serve --help >/dev/null
# Laid out as an install is: the twin in ../libexec/emblemwright, the
# rasteriser module in ../lib/emblemwright and the
# icon set in ../share/emblemwright/icons from the program's folder.
RUN scripts/container_root.sh /root-fs /build/share/emblemwright/icons /build/emblem/emblem /build/emblem/emblem_dynamic \
      /build/emblem/emblemwright_raster.so

FROM scratch
COPY --from=build /root-fs/ /
# nobody:nogroup; the service needs no privileges and no shell, and writes
# nothing: run it with a read-only root file system.
USER 65534:65534
EXPOSE 8080
# SIGTERM drains (--drain-seconds, default 10); keep the runtime's stop
# timeout above it.
STOPSIGNAL SIGTERM
ENTRYPOINT ["/usr/bin/emblem", "serve", "--listen", "0.0.0.0:8080"]
