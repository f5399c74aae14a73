/* The least a run of the table-count test has to ask of the system, for
 * comparison with tablecount: per table, the existence test (and, for a
 * file that exists, the look at it and the erase), the create
 * (which makes the file new, so that it needs no file-type query), one
 * positioning, three writes, the flush (duplicate and close) and the close;
 * then per open, the attribute query, the open, the file-type query, two
 * positionings and two reads, and the positioning at the end for the record
 * count; the open that finds no slot closes its descriptor again; at the end
 * every table is flushed and closed. No message boxes are shown. */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kTables = 255, kFreeSlots = 47, kFields = 7 };

static unsigned char header[32], descriptors[32 * kFields], tail[3] = {0x0D, 0x00, 0x1A};

int main(void) {
  char name[32];
  struct stat st;
  int open_fds[kFreeSlots];
  for (int i = 1; i <= kTables; ++i) {
    snprintf(name, sizeof name, "A%d.dbf", i);
    /* The erase looks at the file first: it removes no folder and no
     * read-only file, as the runtime's erase refuses them. */
    if (stat(name, &st) == 0 && lstat(name, &st) == 0 && !S_ISDIR(st.st_mode)) unlink(name);
    int fd = open(name, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return 1;
    lseek(fd, 0, SEEK_SET);
    if (write(fd, header, sizeof header) != sizeof header) return 1;
    if (write(fd, descriptors, sizeof descriptors) != sizeof descriptors) return 1;
    if (write(fd, tail, sizeof tail) != sizeof tail) return 1;
    close(fcntl(fd, F_DUPFD, 0));
    close(fd);
  }
  for (int i = 1; i <= kFreeSlots + 1; ++i) {
    snprintf(name, sizeof name, "A%d.dbf", i);
    stat(name, &st);
    int fd = open(name, O_RDWR);
    if (fd < 0) return 1;
    if (i > kFreeSlots) {
      close(fd); /* no slot left */
      break;
    }
    fstat(fd, &st);
    lseek(fd, 0, SEEK_SET);
    if (read(fd, header, sizeof header) != sizeof header) return 1;
    lseek(fd, 32, SEEK_SET);
    if (read(fd, descriptors, sizeof descriptors) != sizeof descriptors) return 1;
    lseek(fd, 0, SEEK_END);
    open_fds[i - 1] = fd;
  }
  for (int i = 0; i < kFreeSlots; ++i) {
    if (i > 0) close(fcntl(open_fds[i], F_DUPFD, 0)); /* the first flush finds no slot */
    close(open_fds[i]);
  }
  return 0;
}
