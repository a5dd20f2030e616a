/* libvorbis's window tables in the web build: scripts/web-deps puts this in place of the tables
 * in lib/window.c, so they are made once, at the first block decoded, rather than downloaded
 * (32 KB of floats, 22 KB of them after brotli). A value is the Vorbis window,
 * sin(pi/2 sin^2((i + 1/2) pi / n)), rounded to 10 decimals as the tables were printed;
 * scripts/web-deps checks every one against the table it replaces before building. */
static float vwin_values[8160];
static const float *vwin[8];
static int vwin_made;

static void vwin_make(void){
  float *at=vwin_values;
  int w,i;
  if(vwin_made)return;
  for(w=0;w<8;w++){
    const int n=64<<w; /* the block size; its table holds the rising half */
    vwin[w]=at;
    for(i=0;i<n/2;i++){
      const double s=sin((i+.5)/n*M_PI);
      *at++=(float)(round(sin(.5*M_PI*s*s)*1e10)/1e10);
    }
  }
  vwin_made=1;
}
