// The other HTTP library Debian offers, cpp-httplib, around the same routes
// and drawing, for the one-off comparison in docs/serve.md that chose
// Boost.Asio. Not built by default; after the release build, from the top
// of the tree (Debian's package is a library: -lcpp-httplib):
//
//   c++ -O2 -std=c++20 -pthread bench/serve_httplib.cpp -Iemblem/serve -Iemblem/src
//       -Iemblemwright/include -Isvgtext/include -Ifailure/include
//       build/release/emblem/serve/libemblem_serve_http.a build/release/emblem/libemblem_front.a
//       build/release/emblemwright/libemblemwright.a build/release/svgtext/libemblemwright_svgtext.a
//       -lcpp-httplib -o serve_httplib
//   ./serve_httplib PORT
#include <httplib.h>

#include <cstdlib>
#include <string>

#include "respond.hpp"

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 8081;
  emblem::serve::ServiceConfig config;
  httplib::Server server;
  server.Get(R"(/badge/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    const emblem::serve::Route route = emblem::serve::routeTarget(req.target);
    try {
      const std::string body = emblem::serve::renderBadge(route, config);
      const std::string tag = emblem::serve::entityTag(body);
      res.set_header("ETag", tag);
      res.set_header("Cache-Control", "public, max-age=300");
      if (emblem::serve::noneMatchNames(req.get_header_value("If-None-Match"), tag)) {
        res.status = 304;
        return;
      }
      res.set_content(body, "image/svg+xml; charset=utf-8");
    } catch (const std::exception&) {
      res.status = 400;
    }
  });
  server.set_tcp_nodelay(true);  // else each answer waits on delayed ACKs
  server.listen("127.0.0.1", port);
}
