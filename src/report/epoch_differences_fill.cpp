#include "report/epoch_differences_fill.hpp"

#include "numerics/gd2xyz.hpp"
#include "report/orbit_frame.hpp"

void fill_compared_outcome(const ProductHeader& header, const ProductSlice& product, std::size_t k,
                           const ReportRow& row, const double xyz[3], const double vel[3], EpochDifferences* outcome) {
  outcome->packed_latitude = product.latitude[k];
  outcome->packed_longitude = product.longitude[k];
  outcome->packed_altitude = product.altitude[k];
  outcome->packed_ssha = product.ssha[k];

  double product_xyz[3];
  gd2xyz(product_xyz, row.product_latitude, row.product_longitude, row.product_altitude, header.semi_major_axis,
         header.flattening);
  const double d[3] = {xyz[0] - product_xyz[0], xyz[1] - product_xyz[1], xyz[2] - product_xyz[2]};
  const FrameComponents c = split_in_orbit_frame(d, xyz, vel);
  outcome->radial = c.radial;
  outcome->along_track = c.along_track;
  outcome->cross_track = c.cross_track;
  outcome->along_speed = c.along_speed;
}
