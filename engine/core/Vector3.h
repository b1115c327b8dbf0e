#pragma once
// A position in the object tree's space and a rotation that nothing applies yet: GameObject keeps
// its local position and scale as Vector3, and the positioned Instantiate takes a Quaternion that
// it ignores (objects are never rotated).

namespace engine {

struct Vector3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vector3&, const Vector3&) = default;
  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  static Quaternion identity() { return {}; }
};

}  // namespace engine
