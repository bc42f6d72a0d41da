! Example host in Fortran: the one-day tide series of a station, printed in full.
!
! Against an installed orvadel, with PKG_CONFIG_PATH naming its lib/pkgconfig (the rpath
! lets the program find the library where it was installed):
!   gfortran series.f90 $(pkg-config --libs orvadel) \
!     -Wl,-rpath,$(pkg-config --variable=libdir orvadel) -o series
!   ./series
!
! Prints 1441 lines, one per minute from 0h to 24h (GPS) of 13 April 2009 at latitude
! 48.2 degrees, longitude 16.37 degrees east: seconds, north, east, up (metres), each with
! 17 significant digits so that it reads back as the same double.
!
! Every argument of the library goes by address, which is what Fortran does anyway.  The
! interface below names the C symbol calctide_ and lets the compiler check the kinds;
! with gfortran's default name mangling a plain `call calctide(...)` without it reaches
! the same routine.
program series_host
  use, intrinsic :: iso_c_binding, only: c_int32_t, c_double
  implicit none

  interface
    subroutine calctide(year, month, day, lat_deg, lon_deg, store_flag, series) &
        bind(C, name="calctide_")
      import :: c_int32_t, c_double
      integer(c_int32_t), intent(inout) :: year, month, day
      real(c_double), intent(in) :: lat_deg
      real(c_double), intent(inout) :: lon_deg
      integer(c_int32_t), intent(in) :: store_flag
      real(c_double), intent(inout) :: series(1441, 4)
    end subroutine calctide
  end interface

  integer(c_int32_t) :: year, month, day, store_flag, k
  real(c_double) :: lat_deg, lon_deg
  ! Column-major like the library: series(k + 1, c) is element (c - 1) * 1441 + k.
  real(c_double) :: series(1441, 4)

  year = 2009
  month = 4
  day = 13
  lat_deg = 48.2_c_double   ! the kind suffix matters: 48.2 alone is single precision
  lon_deg = 16.37_c_double
  store_flag = 1
  call calctide(year, month, day, lat_deg, lon_deg, store_flag, series)

  do k = 1, 1441
    write (*, '(es24.16e3, 3(1x, es24.16e3))') series(k, :)
  end do
end program series_host
