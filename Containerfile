# emblem serve in a container: built in a Debian stage, run as a static
# binary on an empty base, as an unprivileged user.
#
#   podman build -t emblem-serve -f Containerfile .
#   podman run --rm -p 8080:8080 emblem-serve
#   curl http://127.0.0.1:8080/badge/build/passing/green
#
# Icons by name: mount a folder and name it, e.g.
#   podman run -v ./icons:/icons:ro ... emblem-serve --icons /icons
FROM debian:bookworm-slim AS build
RUN apt-get update \
 && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends cmake ninja-build g++ libboost-dev \
 && rm -rf /var/lib/apt/lists/*
WORKDIR /src
COPY . .
# Only the program: no tests, no benchmarks. Fully static, so the last stage
# needs no C library.
RUN cmake -S . -B /build -G Ninja -DCMAKE_BUILD_TYPE=Release -DEMBLEMWRIGHT_BUILD_TESTS=OFF \
      -DEMBLEMWRIGHT_INSTALL=OFF -DCMAKE_EXE_LINKER_FLAGS=-static \
 && cmake --build /build --target emblem \
 && strip /build/emblem/emblem \
 && /build/emblem/emblem serve --help >/dev/null

FROM scratch
COPY --from=build /build/emblem/emblem /emblem
# nobody:nogroup; the service needs no files, no privileges and no shell.
USER 65534:65534
EXPOSE 8080
# SIGTERM drains (--drain-seconds, default 10); keep the runtime's stop
# timeout above it.
STOPSIGNAL SIGTERM
ENTRYPOINT ["/emblem", "serve", "--listen", "0.0.0.0:8080"]
