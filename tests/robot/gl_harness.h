// A real Mesa context for the engine's GL tests and benchmarks: one freeglut
// window, the viewer's camera and lights, pixel read-back, PNG output and
// feedback-mode capture of what a drawing call sends down the pipeline.
#pragma once

#include <GL/gl.h>

#include <functional>
#include <string>
#include <vector>

namespace gltest {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Creates the window and context once per process (glutInit included).
void EnsureContext();
// The viewer's set-up: viewport, 40-degree perspective, camera at (0, 5, 1)
// looking at (0, 0, 1) with Z up, its lights, black clear, depth test.
void ApplyViewerCamera(int width = kWidth, int height = kHeight);

struct Rgb {
  int r, g, b;
};
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // bottom row first, as GL reads it
  Rgb At(int x, int y) const;      // window coordinates (origin bottom left)
};
Image ReadBack(int width = kWidth, int height = kHeight);
bool SavePng(const std::string &path, const Image &image);
// Reads an 8-bit RGB picture written by SavePng.
bool LoadPng(const std::string &path, Image *image);

// Window position of a model point under the current matrices.
bool Project(double x, double y, double z, double *wx, double *wy);

struct Vertex {
  double x, y, z;
  float colour[4];
};
struct Primitive {
  GLenum kind;  // GL_POLYGON_TOKEN, GL_LINE_TOKEN (or reset), GL_POINT_TOKEN, GL_BITMAP/...
  std::vector<Vertex> v;
};
// Runs draw in feedback mode under an orthographic box of half-size 10 (so
// window coordinates map back to eye coordinates) with an identity
// modelview, and returns the primitives in eye coordinates. With colour,
// lighting is applied and each vertex carries its lit colour.
std::vector<Primitive> Capture(const std::function<void()> &draw, bool colour = false);
// Every coordinate of every primitive.
bool AllFinite(const std::vector<Primitive> &primitives);
struct Box {
  double lo[3], hi[3];
  bool empty = true;
};
Box Bounds(const std::vector<Primitive> &primitives, GLenum onlyKind = 0);

// Column-major 4x4 as GL stores it.
void ReadModelview(double out[16]);

}  // namespace gltest
