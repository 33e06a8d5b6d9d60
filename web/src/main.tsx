import './styles/index.css';
import { startDesktop } from './desktop/start';

void startDesktop();
